// `sarvoke link` converts between the download managers' link formats.
#pragma once

#include "cli/cli_help.h"

namespace sarvoke {

// The options that link accepts; ParseLinkOptions refuses any other as unknown, and the help and the
// manual page name each of them. --endpoints is taken as every command takes it, though link fetches
// nothing.
inline constexpr const char* kLinkOptionNames[] = {"--to", "--endpoints", "--help", "-h"};

// What `sarvoke help link` prints.
extern const CommandHelp kLinkHelp;

// Returns the exit status: 0 a link was printed, 1 "转换失败" was written instead, 2 a usage error.
int LinkCommand(int argc, char** argv);

}  // namespace sarvoke
