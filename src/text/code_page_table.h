// Where the table of code page 936 comes from: the system's converter, read once (code_page.cpp keeps it).
#pragma once

#include <memory>

#include "text/code_page.h"

namespace sarvoke {

// What the table holds where the code page has no character.
inline constexpr wchar_t kReplacement = 0xFFFD;

// The code page read as Unicode, every entry filled (kReplacement where there is no character); a system
// without the code page gives a table of kReplacement alone.
std::unique_ptr<CodePage936Table> ReadCodePage936Table();

}  // namespace sarvoke
