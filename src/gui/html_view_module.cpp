// The HTML window itself: built as libsarvoke_htmlview on Linux, the only code there that links wxWidgets'
// HTML library; linked into the window on Windows.
#include "gui/html_view_module.h"

#include <wx/html/htmlwin.h>

#ifdef _WIN32
#define SARVOKE_MODULE_EXPORT
#else
#define SARVOKE_MODULE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

class HtmlView : public wxHtmlWindow {
 public:
  using wxHtmlWindow::wxHtmlWindow;
  void ReadAgainst(const wxString& base) { m_FS->ChangePathTo(base, false); }
};

}  // namespace

extern "C" SARVOKE_MODULE_EXPORT wxWindow* SarvokeNewHtmlView(wxWindow* parent, const wxString& name,
                                                              const wxPoint& pos, const wxSize& size) {
  return new HtmlView(parent, wxID_ANY, pos, size, wxHW_DEFAULT_STYLE, name);
}

extern "C" SARVOKE_MODULE_EXPORT void SarvokeHtmlViewShow(wxWindow* view, const wxString& html,
                                                          const wxString& base) {
  auto* html_view = dynamic_cast<HtmlView*>(view);
  if (!html_view) return;
  const int y = html_view->GetViewStart().y;
  html_view->ReadAgainst(base);
  html_view->SetPage(html);
  html_view->Scroll(-1, y);
}

extern "C" SARVOKE_MODULE_EXPORT int SarvokeHtmlLinkClickedEvent() { return wxEVT_HTML_LINK_CLICKED; }
