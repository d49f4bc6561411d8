// `sarvoke search`: the search driven headlessly through the window model, its rows printed as lines.
#pragma once

#include "cli/cli_help.h"

namespace sarvoke {

// The options that search accepts (shares too); ParseSearchOptions refuses any other as unknown, and the
// help and the manual page name each of them.
inline constexpr const char* kSearchOptionNames[] = {
    "--page", "--size", "--blocked", "--endpoints", "--urls",     "--check",    "--json", "--export",
    "--sort", "--type", "--min-size", "--max-size", "--alive", "--help", "-h"};

// What `sarvoke help search` prints.
extern const CommandHelp kSearchHelp;

// Runs `sarvoke search …` with the arguments behind "search"; returns the exit status: 0 rows listed,
// 1 the no-result message was shown, 2 a usage error, 3 no results page, 4 the export not written.
int SearchCommand(int argc, char** argv);

}  // namespace sarvoke
