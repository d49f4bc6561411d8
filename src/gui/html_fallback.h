// The board's browser box where no web view can be made: a plain HTML window that shows the board's
// page file with the look its stylesheet gives it (an HTML window reads no stylesheet), and the page's
// pictures (the pin icon, the QQ avatars), which are on web hosts: fetched on a worker thread, checked
// and decoded there, and shown once they came; a picture that does not come is left out.
#pragma once

#include <wx/html/htmlwin.h>

#include <string>

namespace sarvoke {

class HtmlFallback : public wxHtmlWindow {
 public:
  HtmlFallback(wxWindow* parent, const wxString& name, const wxPoint& pos, const wxSize& size);
  // Shows the file at `path` (UTF-8, code page 936 text) with lyb.css beside it; an unreadable file shows
  // an empty page.
  void ShowFile(const std::string& path);
  // The HTML shown now (UTF-8).
  const std::string& ShownPage() const { return shown_; }

 private:
  // Shows the page with the pictures fetched so far.
  void Render();

  std::string page_;  // UTF-8, as the HTML window shows it
  std::string shown_;
};

}  // namespace sarvoke
