/*
 * Tests the parsing of size texts and the sorting of the result list. The SizeInBytes table runs
 * each case under SCOPED_TRACE, so a failure names its text. The SortList fixture fills the
 * records in app->search.hits and the rows of 超级列表框1 in the same order, and Order() checks, row by
 * row, that the row's name cell still matches record r. Order() then returns each record's number,
 * taken from its share address. The second test sorts through header clicks and through the
 * window's event table, and checks that marks, the selection and the sort arrow follow the
 * records.
 */
#include "search/result_sort.h"

#include <gtest/gtest.h>

namespace sarvoke {
namespace {

// Worked values: "1.2M" is 1.2 × 1048576 = 1258291.2, truncated to 1258291. In "4.4 GB" the blank
// is skipped and only the G is read. "0.5k" becomes K because bit 0x20 is cleared. "3X" has an
// unknown unit, and "大" has no leading digit; both give -1. The twenty-digit G value passes the
// 9e18 cap, so it saturates.
TEST(SizeInBytes, UnitsOfTheResultsPage) {
  struct Row {
    Text size;
    std::int64_t want;
  } rows[] = {
      {"512B", 512},
      {"800K", 800 * 1024},
      {"1.2M", 1258291},
      {"12.5M", 13107200},
      {"2G", 2147483648LL},
      {"4.4 GB", 4724464025LL},
      {"1t", 1099511627776LL},
      {"", -1},
      {"大", -1},
      {"3X", -1},
      {"0.5k", 512},
      {"99999999999999999999G", INT64_MAX},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.size);
    EXPECT_EQ(SizeInBytes(r.size), r.want);
  }
}

class SortList : public ::testing::Test {
 protected:
  void SetUp() override {
    app = CreateApp(".");
    view = AttachHeadlessView(app->window);
    Fill();
  }
  // The list in the engine's order.
  void Fill() {
    app->search.hits.clear();
    app->window.DeleteAllRows(kList);
    // name, size, sharer, time, downloads; the share page says which record a row is.
    const SearchHit hits[] = {
        {"b.mkv", "http://s/1", "2G", "乙", "2013-04-02 20:15", "45"},
        {"a.mp3", "http://s/2", "800K", "甲", "2013-01-20 18:40", "5120"},
        {"c.pdf", "http://s/3", "", "丙", "", ""},
        {"d.rar", "http://s/4", "1.2M", "甲", "2013-01-20 18:40", "45"},
        {"e.exe", "http://s/5", "800K", "丁", "2012-12-31 23:59", "7"},
    };
    for (const SearchHit& h : hits) {
      app->search.hits.push_back(h);
      const int row = app->window.AppendRow(kList);
      // Cell index c follows the SortColumn order: name 0, size 1, sharer 2, time 3, downloads 4.
      for (int c = 0; c < 5; ++c)
        app->window.SetCell(kList, row, c,
                            c == 0   ? h.fileName
                            : c == 1 ? h.fileSize
                            : c == 2 ? h.sharer
                            : c == 3 ? h.shareTime
                                     : h.downloadCount);
    }
  }
  void TearDown() override { ProgramExit(*app); }

  // The share page of each row's record, and of the file name in the row's own cell.
  std::vector<Text> Order() {
    std::vector<Text> out;
    for (int r = 0; r < app->window.RowCount(kList); ++r) {
      // The sort must move the records together with the rows; otherwise this name check fails for
      // the moved row.
      EXPECT_EQ(app->window.GetCell(kList, r, 0), app->search.hits[r].fileName) << "row " << r;
      out.push_back(app->search.hits[r].shareUrl.substr(9));
    }
    return out;
  }

  // The same list name as the one result_sort.cpp passes to SetSortIndicator.
  const Text kList = "超级列表框1";
  std::shared_ptr<App> app;
  std::shared_ptr<HeadlessView> view;
};

TEST_F(SortList, EachColumnBothWaysWithTheRecordsAndStableTies) {
  struct Row {
    const char* label;
    int column;
    bool descending;
    // Size descending gives 1, 4, 2, 5. The tie between 2 and 5 keeps list order even descending,
    // because the comparator returns c > 0 and that is false for equal keys. Time ascending puts 5
    // first, because the digit groups {2012,…} compare below {2013,…}.
    std::vector<Text> want;  // the records' numbers, row by row
  } rows[] = {
      {"names", kSortByName, false, {"2", "1", "3", "4", "5"}},
      {"names, the other way", kSortByName, true, {"5", "4", "3", "1", "2"}},
      {"sizes by bytes, ties in list order, no size last", kSortBySize, false, {"2", "5", "4", "1", "3"}},
      {"sizes the other way, no size still last", kSortBySize, true, {"1", "4", "2", "5", "3"}},
      {"times as times, no time last", kSortByTime, false, {"5", "2", "4", "1", "3"}},
      {"download counts as numbers", kSortByDownloads, true, {"2", "1", "4", "5", "3"}},
      {"sharers in code page 936 order, which is pinyin's: 丙 丁 甲 乙",
       kSortBySharer,
       false,
       {"3", "5", "2", "4", "1"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // Refills before each case, so the result never depends on the sort done by the case before
    // it.
    Fill();
    SortResultList(*app, r.column, r.descending);
    EXPECT_EQ(Order(), r.want);
  }
}

TEST_F(SortList, AHeaderClickSortsThenTurnsAndMarksAndSelectionFollowTheirRecords) {
  // MarkRow is given the list's current RowsGeneration, read before any sort.
  const unsigned generation = app->window.RowsGeneration(kList);
  // Row 1 holds record 2. After the ascending click and then the descending click it stands at row
  // 2, which the check further down expects.
  app->window.MarkRow(kList, 1, RowMark::Dead, generation);  // a.mp3
  app->window.SetSelected(kList, 3);                         // d.rar
  // The first click on size sorts ascending, because the list has no sort column yet. The second
  // click on the same column turns the list to descending.
  ResultListHeaderClicked(*app, kSortBySize);
  EXPECT_EQ(Order(), (std::vector<Text>{"2", "5", "4", "1", "3"}));
  ResultListHeaderClicked(*app, kSortBySize);
  EXPECT_EQ(Order(), (std::vector<Text>{"1", "4", "2", "5", "3"}));
  EXPECT_TRUE(app->search.sortDescending);
  EXPECT_EQ(app->window.GetRowMark(kList, 2), RowMark::Dead) << "a.mp3 keeps its mark";
  EXPECT_EQ(app->window.GetSelected(kList), 1) << "d.rar stays selected";
  EXPECT_EQ(app->window.Snapshot(kList).sortColumn, kSortBySize) << "the header shows the arrow";
  EXPECT_TRUE(app->window.Snapshot(kList).sortDescending);
  // The header's click reaches the list through the event table, as the window fires it.
  ASSERT_TRUE(app->window.Fire(kList, Event::HeaderClicked, kSortByName));
  EXPECT_EQ(app->search.sortColumn, kSortByName);
  EXPECT_FALSE(app->search.sortDescending) << "another column starts ascending";
  EXPECT_EQ(app->window.Snapshot(kList).sortColumn, kSortByName);
}

}  // namespace
}  // namespace sarvoke
