/*
 * Converts between code page 936 Text and wxString, going through UTF-8 in both directions, so
 * widgets see Unicode and the program keeps its own text.
 */
#include "gui/wx_text.h"

#include "text/code_page.h"

namespace sarvoke {

wxString ToWx(std::string_view text) {
  const Text utf8 = AnsiToUtf8(text);
  return wxString::FromUTF8(utf8.data(), utf8.size());
}

Text FromWx(const wxString& s) {
  const wxScopedCharBuffer utf8 = s.ToUTF8();
  return Utf8ToAnsiText(std::string_view(utf8.data(), utf8.length()));
}

wxString WithoutCarriageReturns(const Text& text) {
  wxString s = ToWx(text);
  s.Replace("\r\n", "\n");
  return s;
}

}  // namespace sarvoke
