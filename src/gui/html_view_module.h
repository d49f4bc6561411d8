// The board's HTML window (the browser box where no web view can be made) is wxWidgets' wxHtmlWindow, in a
// library of its own. On Linux it is reached through a module (libsarvoke_htmlview) loaded the first time
// such a window is made, so that a window that is seldom made costs no start the loading of that library;
// on Windows the same functions are linked in.
#pragma once

class wxPoint;
class wxSize;
class wxString;
class wxWindow;

extern "C" {
// An HTML window under `parent`.
wxWindow* SarvokeNewHtmlView(wxWindow* parent, const wxString& name, const wxPoint& pos, const wxSize& size);
// Shows `html` in a window made by SarvokeNewHtmlView, its relative addresses read against the file
// `base`, and keeps the place it was scrolled to.
void SarvokeHtmlViewShow(wxWindow* view, const wxString& html, const wxString& base);
// The event type of a link clicked in such a window.
int SarvokeHtmlLinkClickedEvent();
}

namespace sarvoke {

// The module's functions, loaded on the first call; all null when the module cannot be loaded.
struct HtmlViewModule {
  decltype(&SarvokeNewHtmlView) newView = nullptr;
  decltype(&SarvokeHtmlViewShow) show = nullptr;
  decltype(&SarvokeHtmlLinkClickedEvent) linkClicked = nullptr;
};
const HtmlViewModule& LoadHtmlViewModule();
// The event type of a link clicked in an HTML window; -1 while none can have been made.
int HtmlLinkClickedEventType();

}  // namespace sarvoke
