// The code page's table as Windows' own converter reads it.
#include <windows.h>

#include <memory>

#include "text/code_page_table.h"

namespace sarvoke {
namespace {

// One character's bytes read as code page 936; kReplacement unless they make exactly one character.
wchar_t DecodeOne(const char* bytes, int length) {
  wchar_t out[2] = {0, 0};
  const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes, length, out, 2);
  return n == 1 ? out[0] : kReplacement;
}

std::unique_ptr<CodePage936Table> ReadTable() {
  auto table = std::make_unique<CodePage936Table>();
  table->pairs.fill(kReplacement);
  table->high.fill(kReplacement);
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      table->pairs[(lead - 0x81) * 256 + trail] = DecodeOne(pair, 2);
    }
  }
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (b >= 0x81 && b <= 0xFE) continue;  // lead bytes standing alone at the end of a text
    const char one = static_cast<char>(b);
    table->high[b - 0x80] = DecodeOne(&one, 1);
  }
  return table;
}

std::unique_ptr<CodePage936Encoding> EncodingOf(const CodePage936Table& d) {
  auto e = std::make_unique<CodePage936Encoding>();
  FillCodePage936Encoding(d, *e);
  return e;
}

}  // namespace

const CodePage936Table& SystemCodePage936Table() {
  static const std::unique_ptr<CodePage936Table> table = ReadTable();
  return *table;
}

const CodePage936Encoding& SystemCodePage936Encoding() {
  static const std::unique_ptr<CodePage936Encoding> encoding = EncodingOf(SystemCodePage936Table());
  return *encoding;
}

}  // namespace sarvoke
