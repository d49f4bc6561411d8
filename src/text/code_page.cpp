/*
 * Converts between UTF-8 and code page 936 through the shared tables. Utf8ToAnsiText decodes UTF-8
 * by hand into code points and writes each one through the encoding table, one or two bytes at a
 * time. AnsiToUtf8 reads code page 936 through the decoding table and writes each character with
 * AppendUtf8. Utf8BodyToAnsi wraps the UTF-8 direction for Bytes.
 */
#include "text/code_page.h"

#include <string>
#include <vector>

#include "text/code_page_table.h"

namespace sarvoke {

const CodePage936Table& CodePage936Decoding() { return SystemCodePage936Table(); }

void AppendUtf8(char32_t cp, Text& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // Two-byte form: the top 5 bits go in the lead and the low 6 in the trail, so U+00E9 gives C3
    // A9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

Text Utf8ToAnsiText(std::string_view s) {
  Text out;
  if (s.empty()) return out;
  out.reserve(s.size());
  const CodePage936Encoding& table = SystemCodePage936Encoding();
  auto put = [&](char32_t cp) {
    // The encoding table covers only the Basic Multilingual Plane, so a higher code point, like
    // one the code page lacks (entry 0), is written as '?'.
    const std::uint16_t b = cp < 0x10000 ? table[cp] : 0;
    if (!b) {
      out.push_back('?');
    } else if (b > 0xFF) {
      out.push_back(static_cast<char>(b >> 8));
      out.push_back(static_cast<char>(b & 0xFF));
    } else {
      out.push_back(static_cast<char>(b));
    }
  };
  // UTF-8 as MultiByteToWideChar(CP_UTF8, 0) reads it on current Windows: every maximal ill-formed
  // subsequence becomes one U+FFFD.
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < n) {
    const unsigned char b = byte(i);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    int need = 0;
    char32_t cp = 0;
    // Bounds for the next continuation byte. They are narrowed after E0, ED, F0 and F4 to reject
    // overlong forms, surrogates and code points past U+10FFFF, then widened to 80..BF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      put(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      // On failure j stays on the offending byte, which is then read as a new start: E4 B8 41
      // gives one U+FFFD, then 'A'.
      if (j >= n || byte(j) < lo || byte(j) > hi) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (byte(j) & 0x3F);
      lo = 0x80;
      hi = 0xBF;
    }
    put(ok ? cp : kReplacement);
    i = j;
  }
  return out;
}

Bytes Utf8BodyToAnsi(const Bytes& body) {
  if (body.empty()) return Bytes();
  const Text out = Utf8ToAnsiText(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  return Bytes(out.begin(), out.end());
}

Text AnsiToUtf8(std::string_view text) {
  Text out;
  if (text.empty()) return out;
  out.reserve(text.size() * 3 / 2);
  const CodePage936Table& table = CodePage936Decoding();
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = text[i];
    wchar_t c;
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // A lead byte with no second byte behind it, such as one at the end of the text, is read as a
    // single byte from `high`.
    if (IsDoubleByteAt(text, i)) {
      c = table.pairs[(b - 0x81) * 256 + static_cast<unsigned char>(text[i + 1])];
      i += 2;
    } else {
      c = table.high[b - 0x80];
      ++i;
    }
    // Not a character of the code page: "?", as the Windows converter gives it.
    if (c == kReplacement)
      out.push_back('?');
    else
      AppendUtf8(static_cast<char32_t>(c), out);
  }
  return out;
}

}  // namespace sarvoke
