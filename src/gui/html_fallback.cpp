#include "gui/html_fallback.h"

#include <wx/filesys.h>

#include "platform/files.h"
#include "text/code_page.h"

namespace sarvoke {

HtmlFallback::HtmlFallback(wxWindow* parent, const wxString& name, const wxPoint& pos, const wxSize& size)
    : wxHtmlWindow(parent, wxID_ANY, pos, size, wxHW_DEFAULT_STYLE, name) {}

void HtmlFallback::ShowFile(const std::string& path) {
  Bytes bytes;
  if (!ReadWholeFile(path, bytes)) {
    SetPage(wxString());
    return;
  }
  const Text utf8 = AnsiToUtf8(Text(bytes.begin(), bytes.end()));
  m_FS->ChangePathTo(wxString::FromUTF8(path.c_str()), false);
  SetPage(wxString::FromUTF8(utf8.data(), utf8.size()));
}

}  // namespace sarvoke
