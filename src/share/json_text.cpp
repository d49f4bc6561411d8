/*
 * Reads and writes JSON text. ParseJson resets its output and runs a Reader, a recursive-descent
 * parser that keeps one cursor into the input and fails on the first malformed token or on
 * anything but blanks after the top value. JsonQuoted goes the other way, turning UTF-8 text into
 * a quoted JSON string, putting U+FFFD for each byte that starts no valid UTF-8 sequence and
 * escaping quotes, backslashes and control characters. JsonValue::Member looks a name up among an
 * object's members in order.
 */
#include "share/json_text.h"

#include <cstdlib>
#include <string>

#include "text/code_page.h"

namespace sarvoke {
namespace {

// The length of the valid UTF-8 sequence at `i` (shortest form, no surrogates, at most U+10FFFF), or 0.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i) {
  // Bytes are read as unsigned so that the comparisons with 0xC2 and the like hold where char is
  // signed.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n;
  unsigned cp;
  // 0xC0 and 0xC1 are left out because they could only start an overlong two-byte form; lead bytes
  // from 0xF5 up would pass U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid instead of being read past the
  // end.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Overlong three- and four-byte forms and surrogates are refused after decoding: E0 80 80
  // decodes to 0, below 0x800, and ED A0 80 decodes to 0xD800.
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return n;
}

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  bool Document(JsonValue& out) {
    if (!Value(out, 0)) return false;
    Blanks();
    // Trailing blanks are allowed; anything else after the top value fails the whole document.
    return i_ == s_.size();
  }

 private:
  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
  }
  bool Literal(std::string_view word) {
    // substr stops at the end of the input, so a word cut short there simply fails to match and
    // the cursor stays put.
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  // On a bad digit the cursor has already moved past it; every caller either fails or restores the
  // cursor itself.
  bool Hex4(unsigned& out) {
    if (i_ + 4 > s_.size()) return false;
    out = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      out <<= 4;
      if (c >= '0' && c <= '9') {
        out |= c - '0';
      } else if (c >= 'a' && c <= 'f') {
        out |= c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        out |= c - 'A' + 10;
      } else {
        return false;
      }
    }
    return true;
  }
  // Appends the decoded string at the cursor to `out` and leaves the cursor after the closing
  // quote; a raw control byte, an unknown escape or a missing closing quote fails. Bytes other
  // than escapes are copied unchecked.
  bool String(std::string& out) {
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '"') {
        ++i_;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        ++i_;
        continue;
      }
      if (++i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
            const std::size_t mark = i_;
            i_ += 2;
            unsigned low = 0;
            if (Hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // The cursor goes back so the second escape is read again on its own, and the high
              // surrogate alone becomes U+FFFD.
              i_ = mark;
            }
          }
          AppendUtf8(cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : static_cast<char32_t>(cp), out);  // a lone surrogate
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  // Takes the longest run of characters a number may hold, then requires strtod to consume all of
  // it, so "1.2.3" fails. No letter but e and E is taken, so words such as "nan" never reach
  // strtod; strtod, not the JSON grammar, decides which runs are accepted.
  bool Number(double& out) {
    const std::size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    while (i_ < s_.size() && ((s_[i_] >= '0' && s_[i_] <= '9') || s_[i_] == '.' || s_[i_] == 'e' ||
                              s_[i_] == 'E' || s_[i_] == '+' || s_[i_] == '-'))
      ++i_;
    if (i_ == start) return false;
    const std::string digits(s_.substr(start, i_ - start));
    char* end = nullptr;
    out = std::strtod(digits.c_str(), &end);
    return end == digits.c_str() + digits.size();
  }
  bool Value(JsonValue& v, int depth) {
    Blanks();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '{' || c == '[') {
      // Nesting beyond kJsonDepthLimit fails instead of recursing further; `depth` counts the
      // containers already open around this one.
      if (depth >= kJsonDepthLimit) return false;
      ++i_;
      const bool object = c == '{';
      v.kind = object ? JsonValue::Kind::Object : JsonValue::Kind::Array;
      Blanks();
      if (i_ < s_.size() && s_[i_] == (object ? '}' : ']')) {
        ++i_;
        return true;
      }
      for (;;) {
        JsonValue item;
        std::string name;
        if (object) {
          Blanks();
          if (!String(name)) return false;
          Blanks();
          if (i_ >= s_.size() || s_[i_++] != ':') return false;
        }
        if (!Value(item, depth + 1)) return false;
        if (object) {
          // Duplicate names are all kept in their order; Member finds the first.
          v.members.emplace_back(std::move(name), std::move(item));
        } else {
          v.items.push_back(std::move(item));
        }
        Blanks();
        if (i_ >= s_.size()) return false;
        const char next = s_[i_++];
        // After a comma the loop demands another name or value, so a trailing comma before the
        // closing bracket fails.
        if (next == (object ? '}' : ']')) return true;
        if (next != ',') return false;
      }
    }
    if (c == '"') {
      v.kind = JsonValue::Kind::String;
      return String(v.text);
    }
    // Literal moves the cursor only on a match, so the first character tells which word matched.
    if (Literal("true") || Literal("false")) {
      v.kind = JsonValue::Kind::Bool;
      v.boolean = c == 't';
      return true;
    }
    if (Literal("null")) {
      v.kind = JsonValue::Kind::Null;
      return true;
    }
    // Anything else is tried as a number, which also turns an unexpected character into a failure.
    v.kind = JsonValue::Kind::Number;
    return Number(v.number);
  }

  // A view of the input: the text must outlive the Reader, which ParseJson keeps within one
  // expression.
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

std::string JsonQuoted(std::string_view utf8) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  out.reserve(utf8.size() + 2);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x80) {
      const std::size_t n = Utf8SequenceAt(utf8, i);
      if (n == 0) {
        // U+FFFD in UTF-8 stands for the one invalid byte; the next byte is tried afresh.
        out += "\xEF\xBF\xBD";
        ++i;
      } else {
        out.append(utf8.substr(i, n));
        i += n;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Null when this is no object or holds no such name; the search is linear.
const JsonValue* JsonValue::Member(std::string_view name) const {
  if (kind != Kind::Object) return nullptr;
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

bool ParseJson(std::string_view text, JsonValue& out) {
  // Reset first so that nothing of an earlier value survives; a failed parse may still leave a
  // partly filled value.
  out = JsonValue{};
  return Reader(text).Document(out);
}

}  // namespace sarvoke
