/*
 * Implements `sarvoke shares ROW WORD`. It parses search's options, runs a headless search with
 * checking turned off, selects row ROW as a click would, and fires the pop-up menu's other-shares
 * choice. The sharer's list is printed only when that choice leaves the list in user-shares mode
 * with at least one row.
 */
#include "cli/cli_shares.h"

#include <cstdlib>

#include "app/main_window.h"
#include "cli/cli_common.h"
#include "search/result_sort.h"

namespace sarvoke {

const CommandHelp kSharesHelp = {
    u8"shares",
    u8"sarvoke shares [--page N] [--size 10|20|50|100] [--blocked TEXT] [--endpoints FILE] [--urls]\n"
    u8"               [--check] [--sort KEY[:desc]] [--type KIND] [--min-size S] [--max-size S] [--alive]\n"
    u8"               [--json | --export FILE] ROW WORD\n",
    u8"prints every file that the sharer of a search's row shares",
    u8"Searches for WORD as search does, then picks \"搜索该用户分享的其他文件\" on row ROW of the result\n"
    u8"list (0 is the first) and prints the files that the row's sharer shares, a line each: file name, an\n"
    u8"empty size, sharer, share time and download count, separated by tabs (UTF-8).\n"
    u8"\n"
    u8"Options, those of search (sarvoke help search says more):\n"
    u8"  --page N, --size S, --blocked TEXT, --endpoints FILE\n"
    u8"                    shape the search that finds row ROW\n"
    u8"  --urls, --check, --sort KEY, --json, --export FILE\n"
    u8"                    shape what is printed of the sharer's files, as for search's rows; --check\n"
    u8"                    checks the sharer's files only\n"
    u8"  --type KIND, --min-size S, --max-size S\n"
    u8"                    narrow both lists: row ROW is counted among the search's rows they leave\n"
    u8"  --alive           leaves out the sharer's files that the check finds dead\n"
    u8"  -h, --help        prints this help\n"
    u8"\n"
    u8"Exit status:\n"
    u8"  0  the sharer's files were listed (or exported)\n"
    u8"  1  a message was shown instead (nothing found, no row ROW, no other shares)\n"
    u8"  2  usage error, or an endpoints file that cannot be used\n"
    u8"  3  the results page could not be fetched\n"
    u8"  4  the --export file could not be written\n",
    true,
};

int SharesCommand(int argc, char** argv) {
  SearchOptions o;
  const std::string error = ParseSearchOptions(argc, argv, o);
  if (!error.empty()) return UsageError(kSharesHelp, error);
  if (o.help) return PrintCommandHelp(kSharesHelp);
  if (o.words.size() != 2) return UsageError(kSharesHelp, "shares needs a row number and a search word");
  const std::string& rowText = o.words[0];
  // Only one to nine digits are accepted, so atoi cannot overflow: 999999999 is below 2147483647.
  // "007" reads as 7, and "-1" is refused.
  if (rowText.empty() || rowText.size() > 9 || rowText.find_first_not_of("0123456789") != std::string::npos)
    return UsageError(kSharesHelp, "the row is a number from 0");
  const int row = std::atoi(rowText.c_str());

  auto app = CreateHeadlessApp(o.exportFile);
  // The search's own rows are not what is asked about: only the sharer's shares are checked.
  SearchOptions search = o;
  // The copy turns checking off for the search alone; o.check is kept for the sharer's list.
  search.check = false;
  int status = RunHeadlessSearch(*app, search, o.words[1]);
  if (status == 0) {
    // Starting at 1 means any path that does not reach the print (no row ROW, no other shares)
    // returns 1.
    status = 1;
    // ROW counts the rows as `search` prints them with the same options, sorted ones included.
    if (o.sortColumn >= 0) SortResultList(*app, o.sortColumn, o.sortDescending);
    // The row is chosen as a click would choose it; a row the list does not have is no choice at all.
    app->window.SetSelected("超级列表框1", row);
    // This is set just before the menu choice so that the check, when asked for, runs on the
    // sharer's files.
    app->search.checkRows = o.check;
    app->window.Fire(Text(kMenuOtherShares), Event::MenuSelected);
    // Both conditions must hold. If the list stays in search mode or comes back empty, a message
    // was shown instead and the status stays 1.
    if (app->search.listMode == ListMode::UserShares && app->window.RowCount("超级列表框1") > 0)
      status = PrintOrExportRows(*app, o);
  }
  // ProgramExit runs for every status once the app exists, including 3 from a failed search.
  ProgramExit(*app);
  return status;
}

}  // namespace sarvoke
