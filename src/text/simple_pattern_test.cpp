/*
 * Checks SimplePattern against tables of pattern, text and expected pieces, each row named through
 * SCOPED_TRACE so a failure shows which case broke. The rows cover the program's own patterns,
 * double-byte characters whose trail byte looks like a delimiter, and groups that are missing or
 * took no part. A second group of tests feeds the board and ticker patterns texts built to
 * backtrack without end, and checks through the `cut` overload that those searches report running
 * out of budget rather than returning a partial list.
 */
#include "text/simple_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarvoke {
namespace {

// Ignores the compile result, so an invalid pattern yields an empty list; group 0 gives the whole
// match, any other goes through PatternGroupText.
std::vector<Text> Groups(std::string_view pattern, std::string_view text, int group) {
  SimplePattern p;
  CompileSimplePattern(p, pattern);
  std::vector<Text> out;
  for (const PatternMatch& m : FindAllMatches(p, text))
    out.push_back(group == 0 ? PatternMatchText(m, text) : PatternGroupText(m, text, group));
  return out;
}

TEST(SimplePatternTest, FindAllTable) {
  struct Row {
    const char* label;
    Text pattern, text;
    int group;
    std::vector<Text> expected;
  };
  // In the first row the lazy group needs at least one character, so after "ab " the next match
  // starts at the second space and grows to " cd" before the final space ends it.
  const std::vector<Row> rows = {
      {"blocked words keep the second space", "(.+?) ", "ab  cd ", 1, {"ab", " cd"}},
      {"dot spans CR LF", "(.+?)\\|", "a\r\nb|", 1, {"a\r\nb"}},
      {"case counts", "ab", "AB ab", 0, {"ab"}},
      {"board entries", "(.+?)-(.+?)\\\\(.+?)\\|", "张三-你好\\2013|李四-再见\\2014|", 2, {"你好", "再见"}},
      {"trail byte 5C is no backslash", "(.+?)\\\\", "\xB0\x5Cx\\", 1, {"\xB0\x5Cx"}},
      {"trail byte 7C is no bar", "(.+?)\\|", "\x81\x7Cy|z|", 1, {"\x81\x7Cy", "z"}},
      {"group that took no part", "a(b)?", "a", 1, {""}},
      {"group beyond the groups", "a", "a", 2, {""}},
      {"nothing matches", "q", "abc", 0, {}},
      {"invalid pattern finds nothing", "(a", "aaa", 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(Groups(r.pattern, r.text, r.group), r.expected);
  }
}

TEST(SimplePatternTest, FindFirstTable) {
  struct Row {
    const char* label;
    Text pattern, text;
    int start;
    std::optional<Text> expected;
  };
  // "012345" yields "12345" because the first digit must be 1-9; in the fourth row byte 2 lands
  // inside the two-byte character "\xC4\xE3", so the search starts at "x" (byte 3).
  const std::vector<Row> rows = {
      {"QQ number", "[1-9][0-9]{4,}", "QQ 012345", 1, "12345"},
      {"four digits are no number", "[1-9][0-9]{4,}", "QQ 1234", 1, std::nullopt},
      {"from a later position", "\\d", "1a2", 2, "2"},
      {"position inside a character moves to the next", "\\S", "\xC4\xE3x", 2, "x"},
      {"position behind the text", "a", "a", 5, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    SimplePattern p;
    ASSERT_TRUE(CompileSimplePattern(p, r.pattern));
    const auto m = FindFirstMatch(p, r.text, r.start);
    ASSERT_EQ(m.has_value(), r.expected.has_value());
    if (m) EXPECT_EQ(PatternMatchText(*m, r.text), *r.expected);
  }
}

// A failed compile leaves `p` finding nothing; a case-insensitive "A" finds both letters; each
// release empties what it is given.
TEST(SimplePatternTest, CompileReportsAndReleaseEmpties) {
  SimplePattern p;
  EXPECT_FALSE(CompileSimplePattern(p, "[a"));
  EXPECT_FALSE(FindFirstMatch(p, "a").has_value());
  EXPECT_TRUE(CompileSimplePattern(p, "A", false));
  std::vector<PatternMatch> found = FindAllMatches(p, "a A");
  EXPECT_EQ(found.size(), 2u);
  ReleaseMatches(found);
  EXPECT_TRUE(found.empty());
  ReleaseSimplePattern(p);
  EXPECT_TRUE(FindAllMatches(p, "a").empty());
}

}  // namespace
}  // namespace sarvoke

namespace sarvoke {
namespace {

// The \K inside the lookahead puts the reported start after the "a", past the empty match's end;
// four matches in "aaaa" show the search still advances one position each time.
TEST(SimplePatternTest, AMatchEndingBeforeItsStartStillMovesOn) {
  SimplePattern p;
  ASSERT_TRUE(CompileSimplePattern(p, R"((?=a\K))"));
  EXPECT_EQ(FindAllMatches(p, "aaaa").size(), 4u);
  ReleaseSimplePattern(p);
}

}  // namespace
}  // namespace sarvoke

namespace sarvoke {
namespace {

constexpr std::string_view kEntries = R"((.+?)\-(.+?)\\(.+?)\|)";
// The ticker's pattern for one post on the publisher's home page.
constexpr std::string_view kPosts =
    "<li class=\"meta-views\">\n\t\t\t\t\t(.+?) views\n\t\t\t\t</li>\n\t\t\t\t<li "
    "class=\"meta-comments\">\n\t\t\t\t\t<a href=\"(.+?)#comments\"\n\t\t\t\t\t\ttitle=\"(.+?) "
    "上的评论\">(.+?) 条评论</a>";

// Appends whole pieces until at least `bytes` bytes, so the result may exceed `bytes` by less than
// one piece.
std::string Repeat(std::string_view piece, std::size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += piece;
  return s;
}

// Texts that make the board's and the ticker's patterns backtrack without end: each search gives up
// within its budget and says so, and gives no part of the matches as if it were all.
TEST(SimplePatternTest, BacktrackingTextsAreCutAndSaySo) {
  struct Row {
    const char* label;
    std::string_view pattern;
    std::string text;
  };
  const std::string postHead =
      "<li class=\"meta-views\">\n\t\t\t\t\t1 views\n\t\t\t\t</li>\n\t\t\t\t<li "
      "class=\"meta-comments\">\n\t\t\t\t\t<a href=\"x#comments\"\n\t\t\t\t\t\ttitle=\"";
  // 1 << 20 is 1,048,576 bytes and 256 << 10 is 262,144 bytes, large enough that backtracking
  // exhausts the budget.
  const std::vector<Row> rows = {
      {"a board of -\\ and no |", kEntries, Repeat("-\\", 1 << 20)},
      {"the same after good entries", kEntries, "A-B\\C|D-E\\F|" + Repeat("-\\", 256 << 10)},
      {"the same with line breaks", kEntries, Repeat("-\\\r\n", 256 << 10)},
      {"a page of posts that never close", kPosts, Repeat(postHead, 256 << 10)},
      {"a page of posts' heads", kPosts, Repeat("<li class=\"meta-views\">\n\t\t\t\t\t", 256 << 10)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    SimplePattern p;
    ASSERT_TRUE(CompileSimplePattern(p, r.pattern));
    // Starts false so that a true afterwards can only come from the search.
    bool cut = false;
    EXPECT_TRUE(FindAllMatches(p, r.text, cut).empty());
    EXPECT_TRUE(cut);
    // The overload without `cut` must give the same empty result.
    EXPECT_TRUE(FindAllMatches(p, r.text).empty());
  }
}

TEST(SimplePatternTest, SearchesThatEndAreNotCut) {
  struct Row {
    const char* label;
    std::string_view pattern;
    std::string text;
    std::size_t matches;
  };
  const std::vector<Row> rows = {
      {"nothing matches", kEntries, "no entries here", 0},
      {"one entry", kEntries, "A-B\\C|", 1},
      {"a backslash run closed at the end", kEntries, Repeat("-\\", 1 << 20) + "|", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    SimplePattern p;
    ASSERT_TRUE(CompileSimplePattern(p, r.pattern));
    // Starts true so that the expected false shows Run resets it.
    bool cut = true;
    EXPECT_EQ(FindAllMatches(p, r.text, cut).size(), r.matches);
    EXPECT_FALSE(cut);
  }
}

// A board of a few megabytes of entries of every form gives every one of them.
TEST(SimplePatternTest, LargeBoardGivesEveryEntry) {
  const std::string_view forms[] = {
      "小红-搜索很好用，找到了想要的资料\\2013-04-02 09:15:30|",
      "a-b\\2013-04-01 08:00:00|",
      "<img src=\"http://qlogo1.store.qq.com/qzone/12345678/12345678/30\"/>小明(<a "
      "href=\"http://wpa.qq.com/msgrd?v=3&uin=12345678&site=qq&menu=yes\">12345678</a>)-第一次用\\2013-04-08 "
      "21:03:11|",
      "路人甲-下载链接\r\n有时候打不开\\2013-04-05 13:22:47|",
  };
  // This head holds no "-", "\" or "|", so it becomes the start of the first entry's group 1, as
  // the check below expects.
  std::string board = "{置顶}(欢迎留言)";
  std::size_t entries = 0;
  while (board.size() < (4u << 20)) board += forms[entries++ % 4];
  SimplePattern p;
  ASSERT_TRUE(CompileSimplePattern(p, kEntries));
  bool cut = true;
  const std::vector<PatternMatch> found = FindAllMatches(p, board, cut);
  EXPECT_FALSE(cut);
  // One match per appended form, counted by `entries`; found[3] is the fourth form, whose message
  // spans a CR LF.
  ASSERT_EQ(found.size(), entries);
  EXPECT_EQ(PatternGroupText(found.front(), board, 1), "{置顶}(欢迎留言)小红");
  EXPECT_EQ(PatternGroupText(found[3], board, 2), "下载链接\r\n有时候打不开");
}

}  // namespace
}  // namespace sarvoke
