#include "text/char_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace sarvoke {
namespace {

// The board's entry pattern as the simple pattern facility compiles it.
FastWideRegex EntryExpression() {
  return FastWideRegex(DecodeChars(R"((.+?)\-(.+?)\\(.+?)\|)"), boost::regex::perl | boost::regex::mod_s);
}

// The budget of a whole search must leave room for the largest board a mail can bring (32 MB) and more:
// what a board of a few megabytes spends, scaled up, stays well inside it.
TEST(CharSequenceTest, ThirtyTwoMegabytesOfEntriesFitTheSearchBudget) {
  struct Row {
    const char* label;
    std::string_view entry;
  } rows[] = {
      {"plain", "小红-搜索很好用，找到了想要的资料\\2013-04-02 09:15:30|"},
      {"shortest", "a-b\\2013-04-01 08:00:00|"},
      {"QQ form",
       "<img src=\"http://qlogo1.store.qq.com/qzone/12345678/12345678/30\"/>小明(<a "
       "href=\"http://wpa.qq.com/msgrd?v=3&uin=12345678&site=qq&menu=yes\">12345678</a>)-第一次用，感觉不错！"
       "\\2013-04-08 21:03:11|"},
      {"longest content",
       "0123456789-一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十\\2013-04-08 21:03:11|"},
  };
  const FastWideRegex expression = EntryExpression();
  constexpr std::size_t kBoardBytes = 2u << 20;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    std::string board;
    std::size_t entries = 0;
    for (; board.size() < kBoardBytes; ++entries) board += r.entry;
    CharSequence seq;
    ASSERT_TRUE(DecodeCharSequence(board, seq));
    MatchTable table;
    ASSERT_TRUE(FindMatches(expression, seq, PatternRun{}, table));
    EXPECT_FALSE(table.cut);
    EXPECT_EQ(MatchTableCount(table), entries);
    const double scale = static_cast<double>(32u << 20) / static_cast<double>(board.size());
    EXPECT_LT(static_cast<double>(table.states) * scale, 0.75 * static_cast<double>(kSearchStates));
  }
}

// A search that goes on line by line past the lines it gives up on stops when its whole budget is spent,
// however many lines are left: each line asks for a budget of its own, and together they would ask for
// more than the search has.
TEST(CharSequenceTest, SkippingLinesStopsWhenTheSearchBudgetIsSpent) {
  struct Row {
    const char* label;
    int poisonedLines;
    std::size_t matches;  // of the one good line behind them
  } rows[] = {
      {"a few poisoned lines are skipped", 10, 1},
      {"more than the budget holds", 200, 0},
  };
  // "." stops at a line break here, as in the results-page searches.
  const FastWideRegex expression(DecodeChars(R"((.+?)\-(.+?)\\(.+?)\|)"),
                                 boost::regex::perl | boost::regex::no_mod_s);
  std::string poisoned;
  for (int i = 0; i < 1000; ++i) poisoned += "-\\";
  poisoned += '\n';
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    std::string text;
    for (int i = 0; i < r.poisonedLines; ++i) text += poisoned;
    text += "A-B\\C|\n";
    CharSequence seq;
    ASSERT_TRUE(DecodeCharSequence(text, seq));
    PatternRun run;
    run.skipLinesGivenUp = true;
    MatchTable table;
    FindMatches(expression, seq, run, table);
    EXPECT_TRUE(table.cut);
    EXPECT_EQ(MatchTableCount(table), r.matches);
    EXPECT_LE(table.states, kSearchStates + static_cast<std::uint64_t>(kLineStates));
  }
}

}  // namespace
}  // namespace sarvoke
