// `sarvoke dlink` resolves a share page's direct download address, prints it or sends it to aria2.
#pragma once

#include "cli/cli_help.h"

namespace sarvoke {

// The options that dlink accepts; ParseLinkOptions refuses any other as unknown, and the help and the
// manual page name each of them.
inline constexpr const char* kDlinkOptionNames[] = {"--to",        "--aria2", "--aria2-secret",
                                                    "--endpoints", "--help",  "-h"};

// What `sarvoke help dlink` prints.
extern const CommandHelp kDlinkHelp;

// Returns the exit status: 0 a link was printed (or aria2 took it), 1 a message was written instead, 2 a
// usage error.
int DirectLinkCommand(int argc, char** argv);

}  // namespace sarvoke
