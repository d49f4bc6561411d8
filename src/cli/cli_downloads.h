// `sarvoke downloads` lists the downloads handed to aria2 with what aria2 says of each, once or until
// they have all ended.
#pragma once

#include <string>

#include "cli/cli_help.h"
#include "share/aria2_download.h"

namespace sarvoke {

// The options that downloads accepts; any other is refused as unknown, and the help and the manual page
// name each of them.
inline constexpr const char* kDownloadsOptionNames[] = {"--json",         "--watch", "--aria2",
                                                        "--aria2-secret", "--help",  "-h"};

// What `sarvoke help downloads` prints.
extern const CommandHelp kDownloadsHelp;

// Where a command finds aria2 and the downloads list: the run folder (as CreateHeadlessApp chooses it) and
// the daemon its settings file names, with --aria2 and --aria2-secret (UTF-8, null when not given) in place
// of the file's values. dlink --to aria2 and downloads both take it, so that what one hands over the other
// lists.
struct CommandLineAria2 {
  std::string runDirectory;
  Aria2Endpoint endpoint;
};
CommandLineAria2 FindCommandLineAria2(const std::string* address, const std::string* secret);

// Returns the exit status: 0 the table was printed, 1 aria2 could not be asked (not running, a wrong
// token; the message is on standard error), 2 a usage error.
int DownloadsCommand(int argc, char** argv);

}  // namespace sarvoke
