/*
 * Tests the ticker's pure helpers (percent decoding, the pattern's length, headline widths,
 * cutting to whole characters). It then drives ShowTickerPost, ScrollTicker and OpenTickerPost on
 * the window model through a fixture of three posts. The fixture's URL handler records each
 * address instead of opening it, so the tests can check which links are handed over.
 */
#include "ticker/ticker.h"

#include <gtest/gtest.h>

#include "platform/url_opener.h"

namespace sarvoke {
namespace {

TEST(Ticker, PercentDecoding) {
  struct Row {
    const char* label;
    std::string_view in;
    bool convert;
    Text out;
  } rows[] = {
      {"UTF-8 escapes to code page 936", "%E4%B8%8A", true, "上"},
      {"the bytes themselves", "%E4%B8%8A", false, "\xE4\xB8\x8A"},
      {"letters", "%41%4a%4A", false, "AJJ"},
      {"a zero byte disappears", "a%00b", false, "ab"},
      {"not hexadecimal digits stay as they stand", "100%zz!", false, "100%zz!"},
      {"one digit only", "%4x", false, "%4x"},
      {"a % at the end", "a%", false, "a%"},
      {"a % and one byte at the end", "a%4", false, "a%4"},
      {"escapes beside plain text", "x%20y", true, "x y"},
      {"empty", "", true, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // "%4x" has only one hexadecimal digit, so all three bytes stay. "a%4" has too few bytes
    // behind the %, so it also stays as it stands.
    EXPECT_EQ(PercentDecodeText(r.in, r.convert), r.out);
  }
}

TEST(Ticker, PatternAndWidths) {
  // The length pins the pattern, so any edit to its markup shows here.
  EXPECT_EQ(kTickerPattern.size(), 157u);
  // 50 × 608 / 100 is exactly 304. 33 × 608 / 100 is 200.64, which is cut to 200.
  EXPECT_EQ(TickerWidth(Text(50, 'x')), 304);
  EXPECT_EQ(TickerWidth(Text(33, 'x')), 200);
}

TEST(Ticker, CuttingKeepsWholeCharacters) {
  struct Row {
    const char* label;
    std::string_view in;
    std::size_t limit;
    Text out;
  } rows[] = {
      {"short enough", "新闻", 4, "新闻"},
      {"plain text", "abcdef", 4, "abcd…"},
      {"a limit between characters", "新闻标题", 4, "新闻…"},
      {"a limit inside a character", "新闻标题", 5, "新闻…"},
      {"a limit inside a character after plain text", "a新闻", 2, "a…"},
      {"a lead byte and a letter are one character",
       "x\xD0"
       "abc",
       2, "x…"},
      {"a lead byte before a quote stands alone", "\xD0\"abc", 2, "\xD0\"…"},
      {"nothing fits", "新闻", 1, "…"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // In "x\xD0abc", D0 61 is one character (0x61 is a valid second byte), so a limit of 2 keeps
    // only x. In "\xD0\"abc", 0x22 is no second byte, so D0 stands alone and fits beside the
    // quote.
    EXPECT_EQ(CutTickerText(r.in, r.limit), r.out);
  }
}

class TickerScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    app = CreateApp(".");
    app->ticker.posts = {
        {"1", "http://a/1", "一", "0"}, {"2", "http://a/2", "二", "0"}, {"3", "javascript:x", "三", "0"}};
    // The handler records the address and reports success, so no address reaches the system.
    SetUrlHandler([this](const std::string& u) {
      opened.push_back(u);
      return true;
    });
  }
  // Clearing the handler keeps this fixture's recorder out of later tests.
  void TearDown() override { SetUrlHandler(nullptr); }
  std::shared_ptr<App> app;
  std::vector<std::string> opened;
};

TEST_F(TickerScroll, PostsCycleAndEveryLaterOneStartsAtTheRightEdge) {
  WindowModel& w = app->window;
  OpenTickerPost(*app);  // before any post is shown: nothing to open
  EXPECT_TRUE(opened.empty());
  app->ticker.current = 1;
  ShowTickerPost(*app);
  // The caption shows the title, then the views, then the comments of post 1.
  EXPECT_EQ(w.GetText("滚动条"), "一 点击：1 评论：0");
  EXPECT_EQ(w.GetLeft("滚动条"), 576);  // the first post from the label's design place
  std::vector<int> shown = {app->ticker.current};
  std::vector<int> startLefts;
  // Up to 4000 ticks of one pixel each. The loop stops once a fourth post, the wrap back to 1, has
  // been recorded. Each change of current also records the left edge at which the new post starts.
  for (int tick = 0; tick < 4000 && shown.size() < 4; ++tick) {
    ScrollTicker(*app);
    if (app->ticker.current != shown.back()) {
      shown.push_back(app->ticker.current);
      startLefts.push_back(w.GetLeft("滚动条"));
    }
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1}));
  // When the headline has passed the left edge, ScrollTicker moves it to the window width before
  // showing the next post.
  for (int left : startLefts) EXPECT_EQ(left, w.WindowWidth());
  EXPECT_EQ(w.GetWidth("滚动条"), TickerWidth(w.GetText("滚动条")));
  OpenTickerPost(*app);
  // After the wrap current is 1 again, so the first post's link is the one opened.
  EXPECT_EQ(opened, std::vector<std::string>{"http://a/1"});
  app->ticker.current = 3;
  OpenTickerPost(*app);  // a link that is no web address is not handed over
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(TickerScroll, AHugeTitleIsCutAndItsCountsStay) {
  Text title;
  for (int i = 0; i < 2800; ++i) title += "新";
  // The title is 标 plus 2800 新, 5602 bytes. 240 bytes hold 标 and 119 新 exactly, so the cut falls
  // between characters. The counts "12" and "3" are within the 20-byte limit and stay whole.
  app->ticker.posts = {{"12", "http://a/1", "标" + title, "3"}};
  app->ticker.current = 1;
  ShowTickerPost(*app);
  const Text caption = app->window.GetText("滚动条");
  EXPECT_EQ(caption, "标" + title.substr(0, kTickerTitleLimit - 2) + "… 点击：12 评论：3");
  EXPECT_EQ(app->window.GetWidth("滚动条"), TickerWidth(caption));
}

}  // namespace
}  // namespace sarvoke
