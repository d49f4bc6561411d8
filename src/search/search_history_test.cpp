/*
 * Tests the search history against a fresh test folder for each test, removed again in TearDown.
 * They cover words remembered before loading being dropped, trimming, case-insensitive duplicates,
 * the cap of 20, and reading back in a new App whose settings file keeps its other sections. They
 * also cover picking an item in 编辑框1.
 */
#include "search/search_history.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings.h"
#include "platform/ini_file.h"
#include "support/test_folders.h"

namespace sarvoke {
namespace {

class History : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTestFolder("sarvoke-history");
    app = CreateListApp(dir);
    AttachHeadlessView(app->window);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::vector<Text> Offered() { return app->window.Items("编辑框1"); }
  std::string dir;
  std::shared_ptr<App> app;
};

TEST_F(History, NewestFirstDistinctTwentyKeptAndReadBack) {
  // historyLoaded is still false, so RememberSearchWord returns at once.
  RememberSearchWord(*app, "before loading");  // the command line never loads it: nothing kept
  LoadSearchHistory(*app);
  EXPECT_TRUE(Offered().empty());
  // "  三体 " is trimmed to "三体". "Office" replaces "office" because the two differ only in ASCII
  // case, and it moves to the front with its new spelling. The empty word is skipped.
  for (const Text& w : {"office", "  三体 ", "Office", "", "周杰伦 \"青花瓷\""}) RememberSearchWord(*app, w);
  const std::vector<Text> words = {"周杰伦 \"青花瓷\"", "Office", "三体"};
  EXPECT_EQ(SearchHistory(*app), words);
  std::vector<Text> offered = words;
  offered.push_back(Text(kClearHistoryItem));
  EXPECT_EQ(Offered(), offered);

  // Twenty-five new words push out the earlier three and word0 to word4. word24 is newest and
  // word5 oldest.
  for (int i = 0; i < 25; ++i) RememberSearchWord(*app, "word" + std::to_string(i));
  EXPECT_EQ(SearchHistory(*app).size(), kHistoryLength);
  EXPECT_EQ(SearchHistory(*app).front(), "word24");
  EXPECT_EQ(SearchHistory(*app).back(), "word5");

  // Another run reads the same words from the settings file, whose other sections stay.
  ASSERT_TRUE(WriteIniValue(SettingsFilePath(dir), "aria2", "RpcSecret", "kept"));
  RememberSearchWord(*app, "  blanks inside  kept ");
  auto next = CreateListApp(dir);
  LoadSearchHistory(*next);
  EXPECT_EQ(SearchHistory(*next), SearchHistory(*app));
  // Only blanks at the ends go; the double blank inside stays. Save writes the word quoted, so it
  // comes back as it was.
  EXPECT_EQ(SearchHistory(*next).front(), "blanks inside  kept");
  EXPECT_EQ(ReadIniValue(SettingsFilePath(dir), "aria2", "RpcSecret"), "kept");
}

TEST_F(History, PickingAWordFillsTheBoxAndTheLastItemClears) {
  LoadSearchHistory(*app);
  RememberSearchWord(*app, "setup");
  RememberSearchWord(*app, "三体");
  // Index 1 is "setup", because "三体", remembered last, is item 0.
  app->window.SetSelected("编辑框1", 1);
  ASSERT_TRUE(app->window.Fire("编辑框1", Event::ItemSelected));
  EXPECT_EQ(app->window.GetText("编辑框1"), "setup");

  // Index 2 equals history.size(), the position of the clearing item after the two words.
  app->window.SetSelected("编辑框1", 2);  // 清除搜索记录
  ASSERT_TRUE(app->window.Fire("编辑框1", Event::ItemSelected));
  EXPECT_EQ(app->window.GetText("编辑框1"), "");
  EXPECT_TRUE(Offered().empty());
  auto next = CreateListApp(dir);
  LoadSearchHistory(*next);
  EXPECT_TRUE(SearchHistory(*next).empty());
}

}  // namespace
}  // namespace sarvoke
