/*
 * Checks the kind table and RowPasses case by case: extensions matched without regard to case,
 * names with no extension or a trailing dot being Any, the command-line and caption names, and
 * each of kind, size bounds and the dead mark hiding rows on its own. A default filter is checked
 * to show everything.
 */
#include "search/result_filter.h"

#include <gtest/gtest.h>

namespace sarvoke {
namespace {

TEST(ResultFilter, KindsByExtension) {
  const struct {
    const char* name;
    FileKind kind;
  } cases[] = {
      {"流浪地球.2019.1080p.mp4", FileKind::Video},
      {"Titanic.MKV", FileKind::Video},
      {"周杰伦 - 青花瓷.mp3", FileKind::Audio},
      {"高等数学.pdf", FileKind::Document},
      {"期末复习资料.docx", FileKind::Document},
      {"仙剑 合集.rar", FileKind::Archive},
      {"ubuntu.iso", FileKind::Archive},
      {"winrar_setup.exe", FileKind::Program},
      {"壁纸.JPG", FileKind::Image},
      {"慢速分享.bin", FileKind::Any},
      {"没有扩展名", FileKind::Any},
      {"结尾是点.", FileKind::Any},
  };
  for (const auto& c : cases) EXPECT_EQ(FileKindOf(c.name), c.kind) << c.name;
  FileKind k;
  EXPECT_TRUE(FileKindNamed("doc", k));
  EXPECT_EQ(k, FileKind::Document);
  EXPECT_FALSE(FileKindNamed("movies", k));
  EXPECT_EQ(FileKindCaption(FileKind::Archive), "压缩包");
  EXPECT_EQ(FileKindCaption(FileKind::Any), "全部");
}

TEST(ResultFilter, RowsPassByKindSizeAndCheck) {
  ResultFilter videoUnder1G;
  videoUnder1G.kind = FileKind::Video;
  // 1 << 30 bytes: the "1G" row passes and the "1.2G" row does not, so the upper bound is
  // inclusive.
  videoUnder1G.maxBytes = 1LL << 30;
  ResultFilter from100M;
  // 100 << 20 bytes; the "65M" zip falls below it and is hidden.
  from100M.minBytes = 100LL << 20;
  ResultFilter alive;
  alive.hideDead = true;
  const struct {
    const ResultFilter& filter;
    const char* name;
    const char* size;
    RowMark mark;
    bool passes;
  } cases[] = {
      {videoUnder1G, "a.mkv", "733M", RowMark::None, true},
      {videoUnder1G, "a.mkv", "1G", RowMark::None, true},
      {videoUnder1G, "a.mkv", "1.2G", RowMark::None, false},
      {videoUnder1G, "a.rar", "65M", RowMark::None, false},
      {from100M, "a.iso", "707M", RowMark::Dead, true},
      {from100M, "a.zip", "65M", RowMark::None, false},
      {from100M, "a.zip", "", RowMark::None, true},  // a sharer's other shares have no size
      {alive, "a.mkv", "4.4G", RowMark::Dead, false},
      {alive, "a.mkv", "4.4G", RowMark::Unknown, true},
      {alive, "a.mkv", "4.4G", RowMark::Locked, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RowPasses(c.filter, c.name, c.size, c.mark), c.passes) << c.name << " " << c.size;
  EXPECT_TRUE(FilterShowsAll(ResultFilter{}));
  // Setting any one field makes the filter hide something.
  EXPECT_FALSE(FilterShowsAll(alive));
}

}  // namespace
}  // namespace sarvoke
