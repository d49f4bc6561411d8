// Where the tables of code page 936 come from. On Windows, the system's own converter is read once, on
// first use. Elsewhere glibc's iconv is read when the program is built (code_page_table_generator.cpp),
// and the tables are constant data of the program: a start reads nothing and converts nothing, and only
// the pages of the tables that a text touches are ever loaded.
#pragma once

#include <array>
#include <cstdint>

#include "text/code_page.h"

namespace sarvoke {

// What the table holds where the code page has no character.
inline constexpr wchar_t kReplacement = 0xFFFD;

// Unicode (the Basic Multilingual Plane) -> code page 936: the character's bytes, lead byte high; 0 where
// the code page has none. Where two byte sequences read as one code point, the first one is written.
using CodePage936Encoding = std::array<std::uint16_t, 0x10000>;

// The code page read as Unicode, every entry filled (kReplacement where there is no character); a system
// without the code page gives a table of kReplacement alone. Safe from any thread.
const CodePage936Table& SystemCodePage936Table();
const CodePage936Encoding& SystemCodePage936Encoding();

// The encoding that `d` implies.
inline void FillCodePage936Encoding(const CodePage936Table& d, CodePage936Encoding& e) {
  e.fill(0);
  for (int b = 0x80; b <= 0xFF; ++b) {
    const wchar_t c = d.high[b - 0x80];
    if (c != kReplacement && c < 0x10000 && !e[c]) e[c] = static_cast<std::uint16_t>(b);
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const wchar_t c = d.pairs[(lead - 0x81) * 256 + trail];
      if (c != kReplacement && c >= 0x80 && c < 0x10000 && !e[c])
        e[c] = static_cast<std::uint16_t>(lead << 8 | trail);
    }
  }
}

}  // namespace sarvoke
