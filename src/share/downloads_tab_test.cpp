/*
 * Checks the downloads page's text: the bar a fraction becomes, with fractions below 0, above 1 or
 * NaN shown as 0 % or 100 %, and the six cells of a row, whose third cell is a dash until a total
 * size is known.
 */
#include "share/downloads_tab.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarvoke {
namespace {

TEST(DownloadsPage, ProgressBarsAndTheCellsOfARow) {
  // 0.999 gives 99 % and nine filled squares: both the percent and the squares are rounded down,
  // never up.
  const struct {
    double fraction;
    const char* bar;
  } cases[] = {
      {0, "0% □□□□□□□□□□"},       {0.4, "40% ■■■■□□□□□□"},  {0.999, "99% ■■■■■■■■■□"},
      {1, "100% ■■■■■■■■■■"},     {1.7, "100% ■■■■■■■■■■"}, {-1, "0% □□□□□□□□□□"},
      {std::nan(""), "0% □□□□□□□□□□"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressBarText(c.fraction), c.bar) << c.fraction;

  DownloadRow r;
  r.name = "a.bin";
  r.state = DownloadState::Active;
  EXPECT_EQ(DownloadsPageCells(r)[2], "-");  // no size known yet: no bar that says 0 %
  r.totalBytes = 1000;
  r.completedBytes = 250;
  r.progress = 0.25;
  const std::vector<Text> cells = DownloadsPageCells(r);
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[0], "a.bin");
  EXPECT_EQ(cells[2], "25% ■■□□□□□□□□");
  EXPECT_EQ(cells[5], "下载中");
}

}  // namespace
}  // namespace sarvoke
