// `sarvoke shares ROW WORD`: a search, then the pop-up menu's "搜索该用户分享的其他文件" on one row.
#pragma once

#include "cli/cli_help.h"
#include "cli/cli_search.h"

namespace sarvoke {

// shares takes the options of search: they shape its search and what is printed of the sharer's files.
inline constexpr const auto& kSharesOptionNames = kSearchOptionNames;

// What `sarvoke help shares` prints.
extern const CommandHelp kSharesHelp;

// Returns the exit status: 0 the sharer's shares were listed, 1 a message was shown instead, 2 a usage
// error, 3 no results page, 4 the export not written.
int SharesCommand(int argc, char** argv);

}  // namespace sarvoke
