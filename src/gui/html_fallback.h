// The board's browser box where no web view can be made: a plain HTML window that shows the board's
// page file with the look its stylesheet gives it (an HTML window reads no stylesheet), and the page's
// pictures (the pin icon, the QQ avatars), which are on web hosts: fetched on a worker thread, checked
// and decoded there, and shown once they came; a picture that does not come is left out.
#pragma once

#include <wx/clntdata.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <string>

class wxWindow;

namespace sarvoke {

// Belongs to its HTML window (the window's client object), which is made by the HTML window module
// (html_view_module.h).
class HtmlFallback : public wxClientData {
 public:
  // Makes the HTML window under `parent`; null when none can be made (the module is missing).
  static HtmlFallback* Create(wxWindow* parent, const wxString& name, const wxPoint& pos, const wxSize& size);
  // The HtmlFallback of a window made by Create, or null.
  static HtmlFallback* Of(wxWindow* window);
  wxWindow* Window() const { return window_; }
  // Shows the file at `path` (UTF-8, code page 936 text) with lyb.css beside it; an unreadable file shows
  // an empty page.
  void ShowFile(const std::string& path);
  // The HTML shown now (UTF-8).
  const std::string& ShownPage() const { return shown_; }

 private:
  explicit HtmlFallback(wxWindow* window) : window_(window) {}
  // Shows the page with the pictures fetched so far.
  void Render();

  wxWindow* window_;
  std::string page_;  // UTF-8, as the HTML window shows it
  std::string shown_;
  std::string path_;  // the page file's, which its relative addresses are read against
};

}  // namespace sarvoke
