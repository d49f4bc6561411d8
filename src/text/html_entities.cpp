#include "text/html_entities.h"

#include "text/code_page.h"

namespace sarvoke {
namespace {

struct Named {
  std::string_view name;
  unsigned long codePoint;
};

// The references a page's plain text commonly carries; a no-break space reads as a space.
constexpr Named kNamed[] = {
    {"amp", '&'},       {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", ' '},      {"middot", 0xB7},  {"times", 0xD7},   {"copy", 0xA9},    {"reg", 0xAE},
    {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013}, {"ldquo", 0x201C}, {"rdquo", 0x201D},
    {"lsquo", 0x2018},  {"rsquo", 0x2019},
};

// Code point `cp` in code page 936 ("?" where it has none); false for no character a text may carry.
bool CharacterOf(unsigned long cp, Text& out) {
  // No NUL or other control character (a Text ends at a NUL; a line break is no part of a headline), no
  // surrogate, nothing past Unicode.
  if (cp < 0x20 || cp == 0x7F || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
  Text utf8;
  AppendUtf8(static_cast<char32_t>(cp), utf8);
  out = Utf8ToAnsiText(utf8);
  return !out.empty();
}

// The character a numeric reference's digits name, in code page 936; false when they name none.
bool NumericReference(std::string_view digits, bool hex, Text& out) {
  if (digits.empty() || digits.size() > 8) return false;
  unsigned long cp = 0;
  for (const char c : digits) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      return false;
    }
    cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
  }
  return CharacterOf(cp, out);
}

}  // namespace

Text DecodeHtmlEntities(std::string_view text) {
  Text out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t len = CharLengthAt(text, i);
    if (text[i] != '&') {
      out.append(text.substr(i, len));
      i += len;
      continue;
    }
    // A reference is short: "&" and at most 10 more characters up to its ";".
    const std::size_t semi = text.find(';', i + 1);
    Text replacement;
    bool decoded = false;
    if (semi != std::string_view::npos && semi - i <= 11) {
      const std::string_view body = text.substr(i + 1, semi - i - 1);
      if (body.size() > 1 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        decoded = NumericReference(body.substr(hex ? 2 : 1), hex, replacement);
      } else {
        for (const Named& n : kNamed) {
          if (body == n.name) {
            decoded = CharacterOf(n.codePoint, replacement);
            break;
          }
        }
      }
    }
    if (decoded) {
      out += replacement;
      i = semi + 1;
    } else {
      out += '&';
      ++i;
    }
  }
  return out;
}

}  // namespace sarvoke
