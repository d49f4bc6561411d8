/*
 * Implements `sarvoke search`. It holds the help text that `help search` and `search --help`
 * print, and drives one search through a headless app. All usage checks run before
 * CreateHeadlessApp, so a usage error returns 2 without creating the app. Once the app exists,
 * ProgramExit is called on it whatever the status.
 */
#include "cli/cli_search.h"

#include "cli/cli_common.h"

namespace sarvoke {

// readsSettings is true, so this help ends with the settings file's place. The continuation lines
// start with fifteen spaces, the width of "sarvoke search ", so under UsageLines' seven-space
// prefix they stay aligned behind the command's name.
const CommandHelp kSearchHelp = {
    u8"search",
    u8"sarvoke search [--page N] [--size 10|20|50|100] [--blocked TEXT] [--endpoints FILE] [--urls]\n"
    u8"               [--check] [--sort KEY[:desc]] [--type KIND] [--min-size S] [--max-size S] [--alive]\n"
    u8"               [--json | --export FILE] WORD\n",
    u8"searches as the window does and prints the result list, a line a row",
    u8"Types WORD into the search box and presses Enter, as a person would, then prints each row of the\n"
    u8"result list as one line: file name, size, sharer, share time and download count, separated by tabs\n"
    u8"(UTF-8). Message boxes are written to standard error.\n"
    u8"\n"
    u8"Options:\n"
    u8"  --page N          shows results page N (1 is the first)\n"
    u8"  --size S          hits per page: 10, 20, 50 or 100\n"
    u8"  --blocked TEXT    blocked words, each followed by a space (\"a b \")\n"
    u8"  --endpoints FILE  the hosts of the outside services: an INI file with a section [endpoints]\n"
    u8"                    (SearchEngineHost=127.0.0.1:18080, ...), in place of $SARVOKE_ENDPOINTS\n"
    u8"  --urls            a further field, the last: the row's share page address, for dlink\n"
    u8"  --check           fetches every row's share page, five at a time, and adds a field after the\n"
    u8"                    download count: alive (it holds a download address), locked (it asks for an\n"
    u8"                    extraction code), dead (it holds neither, or the site says the share is gone)\n"
    u8"                    or unknown (no answer within 5 s)\n"
    u8"  --json            prints the rows as a JSON array (UTF-8) of objects with the fields fileName,\n"
    u8"                    fileSize, sharer, shareTime, downloadCount, shareUrl (and check with --check)\n"
    u8"                    instead of lines\n"
    u8"  --export FILE     saves the rows as the window's \"导出结果…\" does: CSV in UTF-8 with a\n"
    u8"                    byte-order mark (for spreadsheet programs), a header line, and the five\n"
    u8"                    columns, the share page and what the check found on each line; the message\n"
    u8"                    that says how it went is on standard error. Not with --json\n"
    u8"  --sort KEY        sorts the rows as a click on a column's header does: by name, size (by bytes),\n"
    u8"                    sharer, time or downloads (as numbers); KEY:desc the other way. Rows without a\n"
    u8"                    size or time come last either way\n"
    u8"  --type KIND       lists the rows of one kind of file only, by the name's extension: video, audio,\n"
    u8"                    doc, archive, program or image (all: every row)\n"
    u8"  --min-size S, --max-size S\n"
    u8"                    lists the rows of at least, at most S only (700K, 100M, 2G: units of 1024);\n"
    u8"                    a row without a size stays\n"
    u8"  --alive           checks the rows as --check does and leaves out those found dead\n"
    u8"  -h, --help        prints this help\n"
    u8"\n"
    u8"Without --size or --blocked the values come from the settings file Sarvoke配置.ini (its place is\n"
    u8"named below); the command never writes it.\n"
    u8"\n"
    u8"Exit status:\n"
    u8"  0  rows were listed (or exported)\n"
    u8"  1  nothing was found, or nothing was left by --type, --min-size, --max-size or --alive (the\n"
    u8"     message is on standard error)\n"
    u8"  2  usage error, or an endpoints file that cannot be used\n"
    u8"  3  the results page could not be fetched (no connection, no answer, an error page)\n"
    u8"  4  the --export file could not be written (the message says why)\n",
    true,
};

int SearchCommand(int argc, char** argv) {
  SearchOptions o;
  // Unlike link, no option list is passed here; ParseSearchOptions is also what shares uses.
  const std::string error = ParseSearchOptions(argc, argv, o);
  if (!error.empty()) return UsageError(kSearchHelp, error);
  if (o.help) return PrintCommandHelp(kSearchHelp);
  if (o.words.empty()) return UsageError(kSearchHelp, "no search word");
  // Exactly one word is accepted, so a phrase must arrive as a single quoted argument.
  if (o.words.size() > 1) return UsageError(kSearchHelp, "one search word only (quote a word with spaces)");
  // The export file is handed to the app when it is created, not afterwards.
  auto app = CreateHeadlessApp(o.exportFile);
  int status = RunHeadlessSearch(*app, o, o.words[0]);
  // Printing or exporting happens only after a status of 0. For example, a results page that could
  // not be fetched returns 3 and prints nothing.
  if (status == 0) status = PrintOrExportRows(*app, o);
  ProgramExit(*app);
  return status;
}

}  // namespace sarvoke
