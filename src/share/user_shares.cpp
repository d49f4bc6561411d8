#include "share/user_shares.h"

#include <cstdint>
#include <limits>

#include "net/endpoints.h"
#include "net/http_fetch.h"
#include "share/direct_link.h"
#include "share/liveness_check.h"
#include "share/share_actions.h"
#include "text/date_time.h"
#include "text/regex_object.h"
#include "text/script_helpers.h"
#include "text/text_between.h"

namespace sarvoke {
namespace {

constexpr std::string_view kResultList = "超级列表框1";

// The leading decimal number of a text as a 64-bit integer (blanks, a sign, digits); saturates.
std::int64_t TextToInt64(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint64_t v = 0;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
    if (v >= limit) {
      v = limit;
      break;
    }
  }
  if (negative) return v == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
  return static_cast<std::int64_t>(v);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

// The share site began in 2012: a count before 2000 (0 and negative ones among them) is a damaged record,
// not a date. 2100 is far enough ahead for any share made while this program is in use, and near enough
// that a damaged count is not shown as a date; the count is taken in 64 bits, since UnixToTime's 32 would
// turn a time after January 2038 into one of 1901.
constexpr std::int64_t kEarliestShareTime = 946684800;  // 2000-01-01 00:00:00 UTC
constexpr std::int64_t kShareTimeEnd = 4102444800;      // 2100-01-01 00:00:00 UTC

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether a record begins at `at`: "{", then the key "shareId" (in any letter case) and its colon.
bool IsRecordStart(std::string_view body, std::size_t at) {
  if (body[at] != '{') return false;
  std::size_t i = at + 1;
  while (i < body.size() && IsBlank(body[i])) ++i;
  constexpr std::string_view kKey = "\"shareid\"";
  if (body.size() - i < kKey.size() || AsciiLower(body.substr(i, kKey.size())) != kKey) return false;
  i += kKey.size();
  while (i < body.size() && IsBlank(body[i])) ++i;
  return i < body.size() && body[i] == ':';
}

}  // namespace

Text UserKeyInPage(std::string_view page) {
  Text key = TextBetween(page, kUserKeyStart, kUserKeyEnd);
  // The key goes into the share list's address as it is, and from there into its Referer line: anything
  // but a number (a line break, "&", a space) is no key. 20 digits hold any 64-bit number.
  if (key.empty() || key.size() > 20 || key.find_first_not_of("0123456789") != Text::npos) return Text();
  return key;
}

Text UserKeyInAddress(std::string_view shareUrl) {
  const std::size_t query = shareUrl.find('?');
  if (query == std::string_view::npos) return Text();
  for (std::size_t at = query; at != std::string_view::npos; at = shareUrl.find('&', at + 1)) {
    if (shareUrl.substr(at + 1, 3) != "uk=") continue;
    const std::string_view rest = shareUrl.substr(at + 4);
    return UserKeyInPage(Text(kUserKeyStart) + Text(rest.substr(0, rest.find_first_of("&#"))) +
                         Text(kUserKeyEnd));
  }
  return Text();
}

Text FetchUserKey(const Text& shareUrl, bool* pageRead) {
  const Text page = TextFromBytes(HttpFetch(shareUrl));
  if (pageRead) *pageRead = !page.empty();
  return UserKeyInPage(page);
}

Text ShareTimeText(std::string_view ctime) {
  const std::int64_t seconds = TextToInt64(ctime);
  if (seconds < kEarliestShareTime || seconds >= kShareTimeEnd) return Text();
  return 时间_到文本(AddSeconds(UnixToTime(0), seconds), 2);
}

Text UserShareListAddress(const Text& shareSiteHost, const Text& userKey, const Text& firstTime,
                          const Text& secondTime) {
  return "http://" + shareSiteHost + "/share/homerecord?channel=chunlei&clienttype=0&web=1&uk=" + userKey +
         "&num=100&t=" + firstTime + "&page=1&dir=%2F&t=0.48316&_=" + secondTime;
}

Text UserShareRecordsText(std::string_view body) {
  struct Frame {
    std::size_t start;
    bool ownsShareId;
  };
  std::vector<Frame> open;
  std::vector<std::pair<std::size_t, std::size_t>> records;  // [start, end) in closing order
  bool inString = false;
  std::size_t stringStart = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    // A record's opening cannot stand inside a well-formed string (its quote would end it), so the
    // scan starts afresh there: a stray quote or a name ending in a backslash loses its own record,
    // not every record behind it.
    if (c == '{' && (inString || !open.empty()) && IsRecordStart(body, i)) {
      inString = false;
      open.clear();
    }
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
        // A key "shareId" of the innermost open object (the pattern ignores letter case, so does this).
        std::size_t j = i + 1;
        while (j < body.size() && IsBlank(body[j])) ++j;
        if (!open.empty() && j < body.size() && body[j] == ':' &&
            EqualsIgnoringCase(body.substr(stringStart + 1, i - stringStart - 1), "shareId"))
          open.back().ownsShareId = true;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      stringStart = i;
    } else if (c == '{') {
      open.push_back({i, false});
    } else if (c == '}' && !open.empty()) {
      const Frame f = open.back();
      open.pop_back();
      // Innermost records only: an object around a record already taken is not a record itself.
      if (f.ownsShareId && (records.empty() || records.back().first < f.start))
        records.emplace_back(f.start, i + 1);
    }
  }
  if (records.empty()) return Text(body);
  Text out;
  out.reserve(body.size());
  for (const auto& [start, end] : records) {
    if (!out.empty()) out.push_back('\n');
    for (std::size_t k = start; k < end; ++k) out.push_back(body[k] == '\n' ? ' ' : body[k]);
  }
  return out;
}

void ListUserShares(App& app, const Text& userKey, ListMode modeOnFailure) {
  WindowModel& w = app.window;
  SearchState& s = app.search;
  const Text first = ScriptTime();
  const Text second = ScriptTime();
  int status = 0;
  HttpFetchArgs args;
  args.status = &status;
  const Text body = TextFromBytes(
      HttpFetch(UserShareListAddress(CurrentEndpoints().shareSiteDomain, userKey, first, second), args));
  // No answer, an error page, or a list cut off at the HTTP cap: that is not a user without shares.
  if (status < 200 || status > 299) {
    w.MessageBox(Text(kUserSharesUnreadable));
    s.listMode = modeOnFailure;
    return;
  }
  RegexObject regex;
  regex.Search(kUserSharePattern, UserShareRecordsText(body));
  const int n = regex.MatchCount();
  if (n == 0) {
    w.MessageBox(Text(kNoUserShares));
    s.listMode = modeOnFailure;
    return;
  }
  std::vector<UserShare> shares;
  shares.reserve(n);
  for (int i = 1; i <= n; ++i) {
    UserShare u;
    u.fileName = ScriptUnescape(regex.SubmatchText(i, 5));
    u.downloadCount = regex.SubmatchText(i, 4);
    u.shareTime = ShareTimeText(regex.SubmatchText(i, 2));
    u.shareId = regex.SubmatchText(i, 1);
    shares.push_back(std::move(u));
  }
  CancelRowCheck(app);
  s.userShares = std::move(shares);
  s.hidden.clear();  // rows the filter hid of the list before
  s.sortColumn = -1;  // the site's order
  s.sortDescending = false;
  w.SetSortIndicator(Text(kResultList), -1, false);
  w.DeleteAllRows(Text(kResultList));
  for (const UserShare& u : s.userShares) {
    const int row = w.AppendRow(Text(kResultList));
    w.SetCell(Text(kResultList), row, 0, u.fileName);
    w.SetCell(Text(kResultList), row, 1, Text());
    w.SetCell(Text(kResultList), row, 2, s.userName);
    w.SetCell(Text(kResultList), row, 3, u.shareTime);
    w.SetCell(Text(kResultList), row, 4, u.downloadCount);
  }
  if (app.listFilled)
    app.listFilled(app);
  else
    StartRowCheck(app);
}

void MenuOtherSharesOfUser(App& app) {
  SearchState& s = app.search;
  const int row = app.window.GetSelected(Text(kResultList));
  if (s.listMode == ListMode::UserShares) {
    // The selected row is one of the listed user's own shares, never a search hit: the same user is
    // listed again rather than whichever hit happens to share the row number.
    if (!HasRecordAt(app, row)) {
      app.window.MessageBox(Text(kSelectFileFirst));
      return;
    }
    ListUserShares(app, s.userKey, ListMode::UserShares);
    return;
  }
  if (row < 0 || static_cast<std::size_t>(row) >= s.hits.size()) {
    app.window.MessageBox(Text(kSelectFileFirst));
    return;
  }
  s.listMode = ListMode::UserShares;
  s.userName = s.hits[row].sharer;
  bool pageRead = false;
  s.userKey = FetchUserKey(s.hits[row].shareUrl, &pageRead);
  // A share that was taken down no longer names its sharer on its page; its address still does.
  if (pageRead && s.userKey.empty()) s.userKey = UserKeyInAddress(s.hits[row].shareUrl);
  if (!pageRead) {
    // The share site gave no page (it may not answer at all): asking it for the list as well would only
    // make the user wait for it a second time.
    app.window.MessageBox(Text(kUserSharesUnreadable));
    s.listMode = ListMode::Hits;
    return;
  }
  ListUserShares(app, s.userKey, ListMode::Hits);
}

}  // namespace sarvoke
