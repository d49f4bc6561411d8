/*
 * Reads the board's text format: the entries through a compiled simple pattern, and the seven
 * setting tokens through a regex. Each token has a fallback in one table indexed by the BoardToken
 * number minus one. ReadBoardSettings builds on ReadBoardSetting: it then bounds the page size and
 * lets through only colours that pass IsSafeColour. CurrentMailboxAccount splits the current
 * endpoints' host texts into host and port for the account.
 */
#include "board/board_format.h"

#include "net/endpoints.h"
#include "text/regex_object.h"
#include "text/simple_pattern.h"

namespace sarvoke {
namespace {

struct TokenInfo {
  std::string_view pattern;
  std::string_view fallback;  // "" for none
};

// Indexed by token − 1, so the rows must stay in BoardToken order. Each pattern captures its value
// in group 1, lazily, up to the first ")" after the token.
constexpr TokenInfo kTokens[] = {
    {R"({置顶}\((.+?)\))", ""},
    {R"({条数}\((.+?)\))", "20"},
    {R"({默认字号大小}\((.+?)\))", "14"},
    {R"({序号颜色}\((.+?)\))", "#800080"},
    {R"({昵称颜色}\((.+?)\))", "#000000"},
    {R"({留言内容颜色}\((.+?)\))", "#000000"},
    {R"({边框颜色}\((.+?)\))", "#CCCCCC"},
};

// "host:port" split, with `port` kept when the text names none.
void SplitHostPort(const Text& hostPort, Text& host, int& port) {
  host = hostPort;
  // Only the last colon counts, so a text with several colons splits at its final one.
  const auto colon = hostPort.rfind(':');
  if (colon == Text::npos) return;
  const Text digits = hostPort.substr(colon + 1);
  // A suffix that is empty, longer than five characters or not all digits leaves the whole text as
  // the host and the port unchanged. So "mail:995" gives "mail" and 995, while "mail:abc" stays
  // whole with the default port.
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != Text::npos) return;
  host = hostPort.substr(0, colon);
  port = TextToInt(digits);
}

}  // namespace

MailboxAccount CurrentMailboxAccount() {
  const Endpoints e = CurrentEndpoints();
  MailboxAccount a;
  SplitHostPort(e.mailPop3Host, a.pop3Host, a.pop3Port);
  SplitHostPort(e.mailSmtpHost, a.smtpHost, a.smtpPort);
  a.address = e.boardMailbox;
  a.password = Text(kMailboxPassword);
  return a;
}

std::vector<BoardEntry> ParseBoardEntries(std::string_view boardText) {
  bool cut = false;
  return ParseBoardEntries(boardText, cut);
}

std::vector<BoardEntry> ParseBoardEntries(std::string_view boardText, bool& cut) {
  cut = false;
  std::vector<BoardEntry> entries;
  SimplePattern pattern;
  // A pattern that does not compile gives an empty list with `cut` still false.
  if (!CompileSimplePattern(pattern, kEntryPattern, true)) return entries;
  std::vector<PatternMatch> matches = FindAllMatches(pattern, boardText, cut);
  entries.reserve(matches.size());
  // Walking the matches backwards turns the board's oldest-first order into newest first:
  // "A-B\C|D-E\F|" gives (D, E, F) and then (A, B, C).
  for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
    entries.push_back({PatternGroupText(*m, boardText, 1), PatternGroupText(*m, boardText, 2),
                       PatternGroupText(*m, boardText, 3)});
  }
  // The group texts are copied into the entries first, so the matches and the pattern can be
  // released before returning.
  ReleaseMatches(matches);
  ReleaseSimplePattern(pattern);
  return entries;
}

Text ReadBoardSetting(std::string_view boardText, int token) {
  // A number outside 1 to 7 returns "" before the table is indexed, so it can never read past
  // kTokens.
  if (token < 1 || token > 7) return Text();
  const TokenInfo& t = kTokens[token - 1];
  RegexObject regex;
  regex.Search(t.pattern, boardText);
  Text value = regex.SubmatchText(1, 1);
  // No match leaves the value empty, and the table's fallback takes its place; for the pinned text
  // that fallback is "".
  if (value.empty()) value = Text(t.fallback);
  return value;
}

bool IsSafeColour(std::string_view c) {
  auto isHex = [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
  };
  if (!c.empty() && c[0] == '#') {
    // With a leading "#", only 3 or 6 hexadecimal digits pass: "#FFF" and "#a0B1c2" do, "#FFFF"
    // and "#GGGGGG" do not.
    if (c.size() != 4 && c.size() != 7) return false;
    for (std::size_t i = 1; i < c.size(); ++i)
      if (!isHex(c[i])) return false;
    return true;
  }
  // Otherwise it must be a word of 1 to 32 ASCII letters. A space, quote, bracket, "=" or any
  // non-ASCII byte rejects it, so "red onload=x" fails.
  if (c.empty() || c.size() > 32) return false;
  for (const char ch : c)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) return false;
  return true;
}

BoardSettings ReadBoardSettings(std::string_view boardText) {
  BoardSettings s;
  s.pinnedText = ReadBoardSetting(boardText, kTokenPinnedText);
  s.pageSize = TextToInt(ReadBoardSetting(boardText, kTokenPageSize));
  // A token that reads as 0, as a negative number or as no number at all gives 20.
  if (s.pageSize < 1) s.pageSize = 20;
  s.fontSize = TextToInt(ReadBoardSetting(boardText, kTokenFontSize));
  auto colour = [&](int token) {
    const Text value = ReadBoardSetting(boardText, token);
    // An unsafe value falls back to the kTokens entry for that token, not to the BoardSettings
    // member default.
    return IsSafeColour(value) ? value : Text(kTokens[token - 1].fallback);
  };
  s.indexColor = colour(kTokenIndexColor);
  s.nicknameColor = colour(kTokenNicknameColor);
  s.contentColor = colour(kTokenContentColor);
  s.borderColor = colour(kTokenBorderColor);
  return s;
}

}  // namespace sarvoke
