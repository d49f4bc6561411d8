/*
 * Shared layer of the command-line sub-commands. The option readers fill SearchOptions or
 * LinkOptions from argv: arguments not starting with '-', a lone "-", and everything after "--"
 * become words, and any problem comes back as a message string. The endpoints file is applied only
 * after every option has been read. RunHeadlessSearch drives the window model as a user would, by
 * setting its boxes and firing its events, and PrintOrExportRows then sorts, waits for the check,
 * drops dead rows and writes the result. Every field shown on the terminal first passes
 * TerminalSafe.
 */
#include "cli/cli_common.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/settings.h"
#include "cli/cli_search.h"
#include "net/endpoints.h"
#include "platform/console.h"
#include "platform/files.h"
#include "search/result_filter.h"
#include "search/result_sort.h"
#include "share/direct_link.h"
#include "share/link_codecs.h"
#include "share/liveness_check.h"
#include "share/result_export.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

// Accepts only 1 to 9 decimal digits, so atoi cannot overflow an int (999,999,999 at most). The
// digit test refuses signs and spaces. "0" and "000" pass that test but parse to 0, which the
// final check refuses.
bool ParsePositive(const std::string& s, int& out) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::atoi(s.c_str());
  return out >= 1;
}

}  // namespace

// std::string's operator== compares the option with each C string, so matching is exact and
// case-sensitive.
bool IsOptionIn(std::span<const char* const> names, const std::string& option) {
  return std::find(names.begin(), names.end(), option) != names.end();
}

// The file is read into a local, so a file with a problem leaves the current endpoints as they
// were. The problem text is converted from the ANSI code page.
std::string UseEndpointsFile(const std::string& path) {
  Endpoints e;
  const Text problem = ReadEndpointsFile(path, e);
  if (!problem.empty()) return AnsiToUtf8(problem);
  SetCurrentEndpoints(e);
  return "";
}

// An empty SARVOKE_RUN_DIRECTORY counts as unset. The message sink keeps line breaks and turns
// every other control character into a space.
std::shared_ptr<App> CreateHeadlessApp(const std::string& saveAnswer) {
  const std::string runDir = EnvironmentValue("SARVOKE_RUN_DIRECTORY");
  auto app = CreateListApp(!runDir.empty() ? runDir : SettingsFolder());
  auto view = AttachHeadlessView(app->window, [](const Text& message) {
    std::fprintf(stderr, "%s\n", TerminalSafe(AnsiToUtf8(message), true).c_str());
  });
  view->saveAnswer = saveAnswer;
  return app;
}

// Works byte by byte. ASCII controls and DEL become one space each, and the two-byte sequence C2
// 80..C2 9F (U+0080..U+009F) becomes one space. All other bytes, including the rest of multi-byte
// characters, pass unchanged. Example: "a\tb" gives "a b". With lineBreaks, "x\r\ny" gives "x\ny",
// while a lone CR still becomes a space.
std::string TerminalSafe(std::string_view utf8, bool lineBreaks) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // A CR is dropped only when an LF follows, so CR LF yields a single break.
    if (lineBreaks && b == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    if (lineBreaks && b == '\n') {
      out.push_back('\n');
    } else if (b < 0x20 || b == 0x7F) {
      out.push_back(' ');
    } else if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      out.push_back(' ');  // a C1 control, such as the one-character CSI
      // Skips the continuation byte, so the pair yields a single space.
      ++i;
    } else {
      out.push_back(utf8[i]);
    }
  }
  return out;
}

// Cells go through TerminalSafe without line breaks, so a tab inside a field cannot add a column.
// The check field comes before the address. The address is added only for rows with a record, so
// some lines may have one field fewer.
int PrintResultRows(App& app, bool withUrls, bool withCheck) {
  const auto rows = app.window.Rows("超级列表框1");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (c) line += '\t';
      line += TerminalSafe(AnsiToUtf8(rows[r][c]));
    }
    if (withCheck)
      line += '\t' + std::string(RowMarkName(app.window.GetRowMark("超级列表框1", static_cast<int>(r))));
    if (withUrls && HasRecordAt(app, static_cast<int>(r)))
      line += '\t' + TerminalSafe(AnsiToUtf8(ShareUrlOfRow(app, static_cast<int>(r))));
    std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
  return static_cast<int>(rows.size());
}

int LinkKindNamed(const std::string& name) {
  if (name == "plain") return Plain;
  if (name == "thunder") return Thunder;
  if (name == "flashget") return Flashget;
  if (name == "qqdl") return Qqdl;
  return -1;
}

// The value lambda consumes the next argument by advancing i, so an option's value is never read
// again as a word or an option. The IsOptionIn test comes before every branch, so a name missing
// from kSearchOptionNames is refused even when a branch exists for it. --help returns at once,
// skipping the checks after the loop.
std::string ParseSearchOptions(int argc, char** argv, SearchOptions& o) {
  bool endOfOptions = false;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (endOfOptions || a.size() <= 1 || a[0] != '-') {
      o.words.push_back(a);
    } else if (a == "--") {
      endOfOptions = true;
    } else if (!IsOptionIn(kSearchOptionNames, a)) {
      return "unknown option " + a;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
      return "";
    } else if (a == "--page") {
      if (!value(v) || !ParsePositive(v, o.page)) return "--page needs a page number from 1";
    } else if (a == "--size") {
      // sizeIndex becomes the value's position in the list, for example "50" gives 2. Leaving the
      // option out keeps -2, which RunHeadlessSearch takes as the settings' own choice.
      if (!value(v)) return "--size needs 10, 20, 50 or 100";
      const char* sizes[] = {"10", "20", "50", "100"};
      o.sizeIndex = -1;
      for (int k = 0; k < 4; ++k)
        if (v == sizes[k]) o.sizeIndex = k;
      if (o.sizeIndex < 0) return "--size needs 10, 20, 50 or 100";
    } else if (a == "--blocked") {
      if (!value(o.blocked)) return "--blocked needs a text";
      o.haveBlocked = true;
    } else if (a == "--endpoints") {
      if (!value(o.endpointsFile)) return "--endpoints needs a file";
    } else if (a == "--urls") {
      o.urls = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--export") {
      if (!value(o.exportFile) || o.exportFile.empty()) return "--export needs a file";
    } else if (a == "--sort") {
      const char* keys[] = {"name", "size", "sharer", "time", "downloads"};
      if (!value(v))
        return "--sort needs name, size, sharer, time or downloads, with :desc for the other way";
      std::string key = v;
      // Example: "size:desc" (9 characters) matches the suffix, becomes "size", and sortColumn
      // becomes 1. A bare ":desc" has size 5, not more than 5, so it stays the key and is refused.
      o.sortDescending = key.size() > 5 && key.compare(key.size() - 5, 5, ":desc") == 0;
      if (o.sortDescending) key.resize(key.size() - 5);
      o.sortColumn = -1;
      for (int k = 0; k < 5; ++k)
        if (key == keys[k]) o.sortColumn = k;  // the columns' order, as SortColumn counts them
      if (o.sortColumn < 0)
        return "--sort needs name, size, sharer, time or downloads, with :desc for the other way";
    } else if (a == "--type") {
      if (!value(v) || !FileKindNamed(v, o.filter.kind))
        return "--type needs video, audio, doc, archive, program, image or all";
    } else if (a == "--min-size" || a == "--max-size") {
      std::int64_t& bound = a == "--min-size" ? o.filter.minBytes : o.filter.maxBytes;
      // The bound is assigned inside the condition, so a refused size leaves a negative value in
      // the filter.
      if (!value(v) || (bound = SizeBoundInBytes(v)) < 0) return a + " needs a size such as 700K, 100M or 2G";
    } else if (a == "--alive") {
      o.filter.hideDead = true;
      o.check = true;
    } else {
      return "unknown option " + a;
    }
  }
  // Compared only when both bounds were given, that is, both are 0 or more.
  if (o.filter.minBytes >= 0 && o.filter.maxBytes >= 0 && o.filter.minBytes > o.filter.maxBytes)
    return "--min-size is larger than --max-size";
  if (o.json && !o.exportFile.empty()) return "--json and --export cannot go together";
  // The endpoints problem, if any, becomes the parse error. It is reached only when every option
  // was accepted.
  if (!o.endpointsFile.empty()) return UseEndpointsFile(o.endpointsFile);
  return "";
}

// The exact value "aria2" is tested before LinkKindNamed because aria2 is not a link kind; it
// sends a Plain link. In the other branch the value is consumed and stored inside the condition,
// so an unknown form leaves kind at -1 with the error returned. When --aria2 or --aria2-secret is
// repeated, the last value wins.
std::string ParseLinkOptions(std::span<const char* const> accepted, int argc, char** argv, LinkOptions& o) {
  bool endOfOptions = false;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (endOfOptions || a.size() <= 1 || a[0] != '-') {
      o.words.push_back(a);
    } else if (a == "--") {
      endOfOptions = true;
    } else if (!IsOptionIn(accepted, a)) {
      return "unknown option " + a;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
      return "";
    } else if (a == "--to") {
      if (i + 1 < argc && std::string(argv[i + 1]) == "aria2") {
        o.toAria2 = true;
        o.kind = Plain;
        ++i;
      } else if (i + 1 >= argc || (o.kind = LinkKindNamed(argv[++i])) < 0) {
        return "--to needs plain, thunder, flashget, qqdl or aria2";
      }
    } else if (a == "--aria2" || a == "--aria2-secret") {
      if (i + 1 >= argc) return a + " needs a value";
      (a == "--aria2" ? o.aria2Address : o.aria2Secret) = argv[++i];
      (a == "--aria2" ? o.haveAria2Address : o.haveAria2Secret) = true;
    } else if (a == "--endpoints") {
      if (i + 1 >= argc) return "--endpoints needs a file";
      o.endpointsFile = argv[++i];
    } else {
      return "unknown option " + a;
    }
  }
  if (!o.endpointsFile.empty()) return UseEndpointsFile(o.endpointsFile);
  return "";
}

// Settings are loaded first so that the word, the blocked text and the size choice given as
// options override them. A settings problem goes through the view to standard error and the search
// still runs.
int RunHeadlessSearch(App& app, const SearchOptions& o, const std::string& word) {
  WindowModel& w = app.window;
  // The settings as the window would show them; nothing of the window's other start-up runs here.
  const Text problem = LoadSettings(w, app.runDirectory);
  if (!problem.empty()) w.MessageBox(problem);
  w.SetText("编辑框1", Utf8ToAnsiText(word));
  if (o.haveBlocked) w.SetText("编辑框2", Utf8ToAnsiText(o.blocked));
  if (o.sizeIndex != -2) w.SetSelected("组合框1", o.sizeIndex);
  app.search.checkRows = o.check;
  // The kind and size bounds narrow the list as it comes; dead shares once the check has found them.
  app.search.filter = o.filter;
  // No row can be known dead before the check runs, so hiding dead rows waits for
  // PrintOrExportRows.
  app.search.filter.hideDead = false;
  if (o.page == 1) {
    // A key press with code 13 (Enter) in the search box starts page 1.
    w.Fire("编辑框1", Event::KeyPressed, 13);
  } else {
    // Straight to page N: the state a person reaches by paging, then one "下一页".
    app.search.page = o.page - 1;
    w.Fire("按钮2", Event::Clicked);
  }
  // Rows listed give 0. When every row was hidden by the kind or size filter, the message explains
  // it and 1 is returned. Otherwise 3 marks a failed page fetch, else 1.
  if (w.RowCount("超级列表框1") > 0) return 0;
  if (!app.search.hidden.empty()) {
    std::fprintf(stderr, "sarvoke: none of the %zu rows is of the kind and size asked for\n",
                 app.search.hidden.size());
    return 1;
  }
  return app.search.pageFetchFailed ? 3 : 1;
}

int PrintOrExportRows(App& app, const SearchOptions& o) {
  // Sorted as a click on the column's header sorts the window's list (the check follows the rows).
  if (o.sortColumn >= 0) SortResultList(app, o.sortColumn, o.sortDescending);
  if (o.check) {
    // Every page ends within the check's time-out, a few at a time: the wait has an end of its own.
    const HttpBatchOptions limits = CurrentRowCheckLimits();
    // Rows are checked maxConnections at a time, at least 1 so the division is defined. Example:
    // 45 rows, 10 connections and a 15000 ms time-out give 5 rounds, a wait of 5*15000+10000 =
    // 85000 ms, capped at 3600000.
    const long places = std::max(1, limits.maxConnections);
    const long rounds = (app.window.RowCount("超级列表框1") + places - 1) / places;
    WaitForRowCheck(app, static_cast<int>(std::min(rounds * limits.timeoutMs + 10000, 3600000L)));
  }
  // The dead-row filter runs only after the wait, when the check has marked the rows. An emptied
  // list gives 1.
  if (o.filter.hideDead) {
    app.search.filter.hideDead = true;
    ApplyResultFilter(app);
    if (app.window.RowCount("超级列表框1") == 0) {
      std::fprintf(stderr, "sarvoke: the check found every share of the list gone\n");
      return 1;
    }
  }
  // The parser refuses --json together with --export, so at most one of the two branches can
  // apply.
  if (!o.exportFile.empty()) {
    // The window's export, with the file name the view answers its save dialog with.
    return ExportResults(app) ? 0 : 4;
  }
  if (o.json) {
    const std::string json = ResultsJson(RowsForExport(app), o.check);
    std::fwrite(json.data(), 1, json.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  PrintResultRows(app, o.urls, o.check);
  return 0;
}

}  // namespace sarvoke
