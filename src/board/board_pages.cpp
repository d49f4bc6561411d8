/*
 * Turns parsed entries and settings into HTML pages and drives the paging controls.
 * BuildBoardPages writes the stylesheet and badge into the board folder and cuts the entries into
 * one fragment per page. RenderBoardPage wraps the current fragment with BoardPage into lyb.html,
 * then points the browser box at it and updates the label and buttons. The click handlers only
 * move currentPage and re-render, leaving the range check to RenderBoardPage. Every text from the
 * board passes EscapeHtml, and nicknames go through NicknameHtml, which rebuilds only an exact QQ
 * form.
 */
#include "board/board_pages.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/window_model.h"
#include "board/board_controls.h"
#include "net/endpoints.h"
#include "platform/files.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

// True only for a non-empty run of ASCII digits.
bool AllDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string BoardCacheFolder() { return PrivateTempFolder(); }

Text MultiReplace(std::string_view text, std::initializer_list<Replacement> pairs, int count, int start,
                  bool caseSensitive) {
  Text out(text);
  // A start below 1 counts as 1.
  if (start < 1) start = 1;
  for (const Replacement& r : pairs) {
    if (r.find.empty()) continue;
    int done = 0;
    // Each pair starts again at `start` and keeps its own count. A negative `count` runs until no
    // occurrence remains after the last replacement.
    for (int at = start; count < 0 || done < count; ++done) {
      // TextFind works with 1-based positions and -1 for none, hence the at − 1 when replacing in
      // the 0-based string.
      at = TextFind(out, r.find, at, !caseSensitive);
      if (at == -1) break;
      out.replace(at - 1, r.find.size(), r.with);
      // The search resumes after the inserted text, so a replacement that contains its own find
      // text is not replaced again. For example, "aa" with a → aa gives "aaaa" and stops.
      at += static_cast<int>(r.with.size());
    }
  }
  return out;
}

Text EscapeHtml(std::string_view text) {
  // Trail bytes of code page 936 lie from 0x40 up, so these ASCII bytes are always characters of
  // their own.
  Text out;
  // Reserves an eighth more than the input as room for entities, so most texts do not regrow the
  // string.
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // Every other byte, including both bytes of a double-byte character, is copied unchanged.
        out += c;
    }
  }
  return out;
}

// The QQ form of a nickname field, <img src="AVATAR"/>QQNICK(<a href="CHAT">N</a>), on the given hosts,
// rebuilt from its checked pieces with the QQ nickname escaped; nothing when the field is not of that form.
std::optional<Text> QqNicknameHtml(std::string_view nickname, const Text& avatarHost, const Text& chatHost) {
  const std::string_view head = R"(<img src="http://)";
  // Each piece is compared in turn, and the first mismatch gives nullopt, so NicknameHtml then
  // escapes the whole field as plain text.
  if (nickname.substr(0, head.size()) != head) return std::nullopt;
  std::string_view rest = nickname.substr(head.size());
  const Text avatarPath = avatarHost + "/qzone/";
  if (rest.substr(0, avatarPath.size()) != avatarPath) return std::nullopt;
  rest.remove_prefix(avatarPath.size());
  const auto slash = rest.find('/');
  const std::string_view number = rest.substr(0, slash);
  const Text avatarTail = "/" + Text(number) + "/30\"/>";
  // The number must be at least five digits and must appear again in the avatar tail. A four-digit
  // number, or a tail with a different number, rejects the field.
  if (slash == std::string_view::npos || !AllDigits(number) || number.size() < 5 ||
      rest.substr(slash, avatarTail.size()) != avatarTail) {
    return std::nullopt;
  }
  rest.remove_prefix(slash + avatarTail.size());
  const Text chat = "http://" + chatHost + "/msgrd?v=3&uin=" + Text(number) + "&site=qq&menu=yes";
  const Text tail = "(<a href=\"" + chat + "\">" + Text(number) + "</a>)";
  // The chat link must end the field exactly. What lies between the avatar and that link is the QQ
  // nickname, the only free text, and it is escaped below.
  if (rest.size() < tail.size() || rest.substr(rest.size() - tail.size()) != tail) return std::nullopt;
  const std::string_view qqNickname = rest.substr(0, rest.size() - tail.size());
  const Text avatar = "http://" + avatarHost + "/qzone/" + Text(number) + "/" + Text(number) + "/30";
  // The number has passed AllDigits, so it goes in raw. The addresses are escaped, which is why
  // the chat link's "&" appears as "&amp;" in the page.
  return "<img src=\"" + EscapeHtml(avatar) + "\"/>" + EscapeHtml(qqNickname) + "(<a href=\"" +
         EscapeHtml(chat) + "\">" + Text(number) + "</a>)";
}

Text NicknameHtml(std::string_view nickname) {
  // Entries posted against the built-in QQ hosts stay in the board when the program runs against other
  // ones (a test mailbox, a mirror): both are the QQ form.
  const Endpoints current = CurrentEndpoints(), defaults = DefaultEndpoints();
  // The current hosts are tried first, then the built-in ones, and only a field matching neither
  // is escaped whole.
  if (auto html = QqNicknameHtml(nickname, current.qqAvatarHost, current.qqChatHost)) return *html;
  if (auto html = QqNicknameHtml(nickname, defaults.qqAvatarHost, defaults.qqChatHost)) return *html;
  return EscapeHtml(nickname);
}

Text EntryFragment(const BoardEntry& entry, int number, const BoardSettings& s) {
  Text f =
      "<li id=\"comment-253\">\r\n\t\t\t<div class=\"comment-body\">\r\n\t\t\t\t<div "
      "class=\"commenttext\"><font color=";
  // The colours are inserted unquoted as they come; ReadBoardSettings has already limited them to
  // "#" with hex digits or a plain word.
  f += s.indexColor;
  f += ">";
  f += std::to_string(number);
  f += "</font>.<font color=";
  f += s.nicknameColor;
  f += ">";
  f += NicknameHtml(entry.nickname);
  f += "</font>的评论：<font color=";
  f += s.contentColor;
  f += ">";
  f += EscapeHtml(entry.content);
  f += "</font><br/>\r\n";
  f += EscapeHtml(entry.time);
  f += "</div></div></ul><ul class=\"children\"></li>\r\n";
  return f;
}

Text BoardPage(const Text& fragment, const BoardSettings& s, const Text& folder) {
  const Endpoints e = CurrentEndpoints();
  Text p = "<html><head><base target=\"_blank\"><link href=\"";
  // The folder is a path on disk, so it is escaped like any other text before going into the
  // link's attribute.
  p += EscapeHtml(folder);
  p += "lyb.css\" rel=\"stylesheet\" type=\"text/css\" /></head><body><font style=\"font-size:";
  // fontSize is written as a bare number into the style.
  p += std::to_string(s.fontSize);
  p += ";\"><font color=#FF0000 style=\"font-size:13;\"><img src=\"";
  p += EscapeHtml("http://" + e.staticContentHost + "/tb/static-frs/img/icon/zding.gif?v=1");
  p += "\" title=\"置顶内容\" />";
  p += EscapeHtml(s.pinnedText);
  p += "</font><br/><ol class=\"commentlist\">";
  p += fragment;
  p += "</ol></font><ol class=\"commentlist\">\r\n\t\t<li id=\"comment-253\">\r\n\t\t\t<div "
       "class=\"comment-body\">"
       "\r\n\t\t\t\t<div class=\"commenttext\"><font size=\"3\" color=\"#999999\">本留言板程序为\"<a href=\"";
  p += EscapeHtml("http://" + e.publisherHost + "/");
  p += "\">Velmora软件开发</a>\"原创，程序详情<a href=\"";
  p += EscapeHtml("http://" + e.publisherHost + "/post-58.html");
  p += "\">点此查看</a></font>。</div></div></ul><ul "
       "class=\"children\"></li>\r\n</ol></body></div></div></html>";
  return p;
}

void BuildBoardPages(App& app) {
  BoardState& b = app.board;
  const std::string& folder = app.boardFolder;
  WriteWholeFile(folder + "lyb.css", BoardStylesheet(b.settings.borderColor));
  WriteWholeFile(folder + "zd.jpg", PinBadgeImage());
  const auto n = static_cast<std::int64_t>(b.entries.size());
  // The page size is kept at least 1, so the division below cannot be by zero. 64-bit arithmetic
  // keeps (p − 1) × s + j from overflowing even for a page size near INT32_MAX.
  const std::int64_t s = std::max<std::int32_t>(b.settings.pageSize, 1);
  // Rounds up: 45 entries at 20 per page give 3 pages, 40 give 2, and 0 entries give no page at
  // all.
  const std::int64_t pageCount = (n + s - 1) / s;
  b.pages.clear();
  b.pages.reserve(static_cast<std::size_t>(pageCount));
  for (std::int64_t p = 1; p <= pageCount; ++p) {
    Text fragment;
    for (std::int64_t j = 1; j <= s; ++j) {
      const std::int64_t k = (p - 1) * s + j;
      // Both entryCount and the list's size bound the index, so a page stops at whichever is
      // smaller.
      if (k > b.entryCount || k > n) break;
      // Entries are newest first, so the display number n − k + 1 counts down. With 45 entries,
      // page 1 shows 45 to 26 and page 3 shows 5 to 1.
      fragment += EntryFragment(b.entries[k - 1], static_cast<int>(n - k + 1), b.settings);
    }
    b.pages.push_back(std::move(fragment));
  }
}

void RenderBoardPage(App& app) {
  BoardState& b = app.board;
  WindowModel& w = app.window;
  // Both paging buttons are re-enabled on each pass. An out-of-range page shows the message and
  // retries from page 1. When there are no pages, it returns after the message, having written no
  // file.
  for (;;) {
    w.SetDisabled(Text(kPreviousButton), false);
    w.SetDisabled(Text(kNextButton), false);
    if (b.currentPage >= 1 && b.currentPage <= static_cast<std::int64_t>(b.pages.size())) break;
    w.MessageBox("无此页数，请返回。");
    b.currentPage = 1;
    if (b.pages.empty()) return;  // nothing to show: no page 1 either
  }
  const auto count = static_cast<std::int32_t>(b.pages.size());
  // With a single page, both paging buttons end up disabled.
  if (b.currentPage == 1) w.SetDisabled(Text(kPreviousButton), true);
  if (b.currentPage == count) w.SetDisabled(Text(kNextButton), true);
  // The page's stylesheet link and the browser address use the folder as CP936 text, while the
  // file itself is written under the UTF-8 path.
  const Text folder = Utf8ToAnsiText(app.boardFolder);
  WriteWholeFile(app.boardFolder + "lyb.html", BoardPage(b.pages[b.currentPage - 1], b.settings, folder));
  w.SetBrowserAddress(Text(kBoardBrowser), folder + "lyb.html");
  w.SetText(Text(kPageLabel), "当前第" + std::to_string(b.currentPage) + "页");
  // Usable again once the page stands: a refresh or a page asked for sooner would write it under this one.
  for (std::string_view button : {kPostButton, kRefreshButton, kGoButton}) w.SetDisabled(Text(button), false);
}

void BoardPreviousPageClicked(App& app) {
  // From page 1 this gives 0, which RenderBoardPage answers with its message and page 1.
  app.board.currentPage -= 1;
  RenderBoardPage(app);
}

void BoardNextPageClicked(App& app) {
  // The guard keeps the increment from overflowing when the page number is already INT32_MAX.
  if (app.board.currentPage < INT32_MAX) app.board.currentPage += 1;
  RenderBoardPage(app);
}

void BoardGoToPageClicked(App& app) {
  // Typed text is taken as a number with no check here. The tests show "2.9" reaching page 2,
  // while "abc", "0", "-1" or a page past the last end in RenderBoardPage's message and page 1.
  app.board.currentPage = TextToInt(app.window.GetText(Text(kPageBox)));
  RenderBoardPage(app);
}

}  // namespace sarvoke
