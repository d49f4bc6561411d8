/*
 * Table-driven tests of the board text format: entry parsing, the search budget, setting tokens
 * with their fallbacks, and the page-size and colour guards of ReadBoardSettings. Each row carries
 * a label for SCOPED_TRACE, so a failure names its case.
 */
#include "board/board_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarvoke {
namespace {

TEST(BoardEntries, ParsedNewestFirst) {
  struct Row {
    const char* label;
    std::string_view board;
    // Each inner vector holds nickname, content and time in that order, and the outer vector runs
    // newest first, as ParseBoardEntries returns them.
    std::vector<std::vector<Text>> entries;  // newest first: nickname, content, time
  } rows[] = {
      {"two entries", "A-B\\C|D-E\\F|", {{"D", "E", "F"}, {"A", "B", "C"}}},
      {"a nickname with - splits at its first -", "x-y-z\\t|", {{"x", "y-z", "t"}}},
      {"an empty time runs into the next entry", "A-B\\|D-E\\F|", {{"A", "B", "|D-E\\F"}}},
      {"line breaks belong to the texts", "A\r\n-B\nb\\C|", {{"A\r\n", "B\nb", "C"}}},
      {"tokens and text around entries", "{条数}(5)A-B\\C|tail", {{"{条数}(5)A", "B", "C"}}},
      {"a double-byte character ending in \\ or | is no separator",
       "\x95\\-\x95|\\t|",
       {{"\x95\\", "\x95|", "t"}}},
      {"no entry", "{置顶}(hello) no entries", {}},
      {"empty", "", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // Rows show that the lazy groups split at the first "-", and that an empty time lets the third
    // group run on to the next "|". They also show that line breaks stay in the texts and that
    // anything before an entry joins its nickname.
    const auto entries = ParseBoardEntries(r.board);
    ASSERT_EQ(entries.size(), r.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].nickname, r.entries[i][0]);
      EXPECT_EQ(entries[i].content, r.entries[i][1]);
      EXPECT_EQ(entries[i].time, r.entries[i][2]);
    }
  }
}

// A board text built to make the entry pattern backtrack is cut, and says so: it must not pass for a board
// without entries (which invites a first post), nor for the entries found before it.
TEST(BoardEntries, ABoardTheSearchGivesUpOnIsCut) {
  // Builds the oversized inputs: 1 << 20 copies of the two-byte "-\\" give a board of two
  // mebibytes.
  auto repeat = [](std::string_view piece, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
  };
  struct Row {
    const char* label;
    std::string board;
    bool cut;
    std::size_t entries;
  };
  // A long run of "-\\" with no closing bar exhausts the budget. Even the good entry in front of
  // it is then dropped (0 entries, not 1). The same run closed by one "|" stays within budget and
  // gives a single entry.
  const std::vector<Row> rows = {
      {"megabytes of -\\", repeat("-\\", 1 << 20), true, 0},
      {"good entries first", "A-B\\C|" + repeat("-\\", 256 << 10), true, 0},
      {"the same closed by a bar", repeat("-\\", 256 << 10) + "|", false, 1},
      {"no entry", "{置顶}(hello) no entries", false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // Starting `cut` at the opposite of the expected value proves the call writes it in both
    // directions rather than leaving it untouched.
    bool cut = !r.cut;
    EXPECT_EQ(ParseBoardEntries(r.board, cut).size(), r.entries);
    EXPECT_EQ(cut, r.cut);
  }
}

TEST(BoardSettings, TokensWithTheirDefaults) {
  struct Row {
    const char* label;
    std::string_view board;
    int token;
    Text value;
  } rows[] = {
      {"page size", "A-B\\C|{条数}(10)", kTokenPageSize, "10"},
      {"inside an entry's content", "A-x{条数}(7)y\\C|", kTokenPageSize, "7"},
      {"the first occurrence counts", "{条数}(3){条数}(4)", kTokenPageSize, "3"},
      {"default page size", "", kTokenPageSize, "20"},
      {"pinned text up to the first )", "{置顶}(a(b))", kTokenPinnedText, "a(b"},
      {"no pinned text", "", kTokenPinnedText, ""},
      {"a value never spans a line break", "{置顶}(a\nb)", kTokenPinnedText, ""},
      {"font size default", "", kTokenFontSize, "14"},
      {"index colour default", "", kTokenIndexColor, "#800080"},
      {"nickname colour", "{昵称颜色}(#123456)", kTokenNicknameColor, "#123456"},
      {"content colour default", "", kTokenContentColor, "#000000"},
      {"border colour default", "", kTokenBorderColor, "#CCCCCC"},
      {"letter case of the name", "{边框颜色}(red)", kTokenBorderColor, "red"},
      {"no such token", "{条数}(5)", 8, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // The rows cover a token found inside an entry's content, the first of two occurrences
    // winning, a value cut at the first ")", and no match across a line break. They also cover
    // every fallback and "" for token 8.
    EXPECT_EQ(ReadBoardSetting(r.board, r.token), r.value);
  }
}

TEST(BoardSettings, APageSizeBelowOneAndUnsafeColoursKeepTheirDefaults) {
  // Zero, a negative number and non-numeric text all end at the page size of 20.
  for (const char* board : {"{条数}(0)", "{条数}(-3)", "{条数}(abc)"}) {
    SCOPED_TRACE(board);
    EXPECT_EQ(ReadBoardSettings(board).pageSize, 20);
  }
  // "2.9" reads as 2: the text-to-number conversion drops the fraction, so it is not rounded.
  EXPECT_EQ(ReadBoardSettings("{条数}(2.9)").pageSize, 2);
  struct Row {
    std::string_view colour;
    bool safe;
  } colours[] = {{"#FFF", true},          {"#a0B1c2", true},        {"red", true},
                 {"#FFFF", false},        {"#GGGGGG", false},       {"", false},
                 {"red onload=x", false}, {"#FFF><script>", false}, {"expression(1)", false},
                 {"红色", false}};
  for (const Row& r : colours) {
    SCOPED_TRACE(std::string(r.colour));
    EXPECT_EQ(IsSafeColour(r.colour), r.safe);
    // Each colour also goes through ReadBoardSettings as the index colour token. A rejected one
    // must come back as that token's fallback "#800080".
    const Text board = "{序号颜色}(" + Text(r.colour) + ")";
    EXPECT_EQ(ReadBoardSettings(board).indexColor, r.safe ? Text(r.colour) : Text("#800080"));
  }
}

}  // namespace
}  // namespace sarvoke
