/*
 * Builds the address of a results page and fetches it. RunSearch first drops the hidden rows and
 * the sort of the old list, then clamps the page to at least 1. It percent-encodes the word from
 * 编辑框1 as UTF-8 and turns 编辑框2 into an exclusion clause. It fetches the composed address and, on a
 * 2xx status, parses the page and calls listFilled, or else rowsListed. On any other status the
 * hits, the page text and the rows are all cleared and a message is shown.
 */
#include "search/search_request.h"

#include "net/http_fetch.h"
#include "search/result_parser.h"
#include "text/code_page.h"
#include "text/simple_pattern.h"

namespace sarvoke {

// Indexes 0 to 3 give "10", "20", "50" and "100". Any other index, such as -1, gives empty text.
Text PageSizeText(int selectedIndex) {
  static const char* const sizes[] = {"10", "20", "50", "100"};
  return selectedIndex >= 0 && selectedIndex < 4 ? Text(sizes[selectedIndex]) : Text();
}

// With keepAlnum, only '-', '.', digits and ASCII letters stay literal; without it every byte is
// escaped. Example: "a b" gives "a%20b", and a byte 0xE4 gives "%E4".
Text UrlEncode(std::string_view text, bool keepAlnum, bool toUtf8) {
  const Text bytes = toUtf8 ? AnsiToUtf8(text) : Text(text);
  static const char hex[] = "0123456789ABCDEF";
  Text out;
  out.reserve(bytes.size() * 3);
  for (unsigned char b : bytes) {
    const bool literal = keepAlnum && (b == '-' || b == '.' || (b >= '0' && b <= '9') ||
                                       (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'));
    if (literal) {
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back('%');
      out.push_back(hex[b >> 4]);
      out.push_back(hex[b & 0x0F]);
    }
  }
  return out;
}

// Only text followed by a blank is matched, so each word must end with one. Example: "aa bb "
// gives " -%28aa+%7C+bb%29". With no match the result is " -" alone.
Text BlockedWordsQuery(const Text& text) {
  SimplePattern pattern;
  CompileSimplePattern(pattern, "(.+?) ");
  auto matches = FindAllMatches(pattern, text);
  Text list;
  for (std::size_t k = 0; k < matches.size(); ++k) {
    list += k == 0 ? "%28" : "+%7C+";
    list += UrlEncode(PatternGroupText(matches[k], text, 1), false, true);
    if (k + 1 == matches.size()) list += "%29";
  }
  ReleaseMatches(matches);
  ReleaseSimplePattern(pattern);
  return " -" + list;
}

Text SearchAddress(const Endpoints& endpoints, int page, const Text& encodedWord, const Text& blockedSuffix,
                   const Text& pageSize) {
  Text address = "http://" + endpoints.searchEngineHost + "/s?q1=site%3A%28" + endpoints.shareSiteDomain +
                 "%29 " + encodedWord + blockedSuffix;
  // Page 1 carries no offset. Page 3 with page size "20" gives pn=40. The product is taken in long
  // long because NextPageClicked lets page reach INT32_MAX.
  if (page != 1) {
    const long long offset = static_cast<long long>(page - 1) * TextToInt(pageSize);
    address += "&pn=" + std::to_string(offset) + "&tn=pubgen_pg";
  }
  address += "&rn=" + pageSize + "&ie=utf-8";
  return address;
}

void RunSearch(App& app) {
  WindowModel& w = app.window;
  SearchState& s = app.search;
  // The rows listed now are about to go; the next list comes in the engine's order.
  if (app.rowsReplacing) app.rowsReplacing(app);
  s.hidden.clear();
  s.sortColumn = -1;
  s.sortDescending = false;
  w.SetSortIndicator("超级列表框1", -1, false);
  const Text pageSize = PageSizeText(w.GetSelected("组合框1"));
  w.SetText("标签5", "当前第" + std::to_string(s.page) + "页");
  // A page below 2 is set to 1 and 按钮3 is disabled. A page of 0 from PreviousPageClicked on page 1
  // is reset here.
  if (s.page - 1 >= 1) {
    w.SetDisabled("按钮3", false);
  } else {
    s.page = 1;
    w.SetDisabled("按钮3", true);
  }
  const Text word = UrlEncode(w.GetText("编辑框1"), true, true);
  const Text suffix = BlockedWordsQuery(w.GetText("编辑框2"));
  const Text address = SearchAddress(CurrentEndpoints(), s.page, word, suffix, pageSize);
  int status = 0;
  s.pageText = TextFromBytes(HttpFetch(address, {.status = &status}));
  // status stays 0 when HttpFetch never sets it, and 0 counts as failed.
  s.pageFetchFailed = status < 200 || status > 299;
  if (s.pageFetchFailed) {
    // No page came (no connection, no answer, an error status, a limit): that is no sign of a changed
    // page, so the pattern file is not asked for, and the user hears of the network, not of the words.
    s.hits.clear();
    s.pageText.clear();
    w.DeleteAllRows("超级列表框1");
    w.MessageBox(Text(kSearchFetchFailedMessage));
    return;
  }
  ParseResultsPage(app);
  // listFilled takes precedence; rowsListed runs only when listFilled is not set.
  if (app.listFilled)
    app.listFilled(app);
  else if (app.rowsListed)
    app.rowsListed(app);
}

}  // namespace sarvoke
