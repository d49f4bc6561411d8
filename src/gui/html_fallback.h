// The board's browser box where no web view can be made: a plain HTML window that shows the board's
// page file.
#pragma once

#include <wx/html/htmlwin.h>

#include <string>

namespace sarvoke {

// Shows the page file read as code page 936, with its pictures found beside it.
class HtmlFallback : public wxHtmlWindow {
 public:
  HtmlFallback(wxWindow* parent, const wxString& name, const wxPoint& pos, const wxSize& size);
  // Shows the file at `path` (UTF-8); an unreadable file shows an empty page.
  void ShowFile(const std::string& path);
};

}  // namespace sarvoke
