// The board's web view on Windows: Internet Explorer's engine, which every Windows has, linked in (no
// module to load). Told to render as Internet Explorer 11 rather than in the IE 7 mode that a program's
// web control defaults to. A page without a charset (the board page) is read in the system's ANSI code
// page, 936 on a Chinese Windows, which is the board's.
//
// Wine's Internet Explorer draws with Wine's Gecko engine, a separate download that is often missing;
// without it a web view stays blank, so there the window takes its HTML window instead.
#include <windows.h>
#include <wx/msw/webview_ie.h>
#include <wx/log.h>
#include <wx/webview.h>

#include <string>

#include "gui/web_view_module.h"

namespace {

bool FolderExists(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool HtmlEngineAvailable() {
  HMODULE mshtml = LoadLibraryW(L"mshtml.dll");
  if (!mshtml) return false;
  FreeLibrary(mshtml);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return true;  // Windows itself
  // Where Wine looks for Gecko: the prefix's system folders, then Wine's data folders on the Unix side.
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  for (const std::wstring& folder :
       {std::wstring(windows) + L"\\system32\\gecko", std::wstring(windows) + L"\\syswow64\\gecko",
        std::wstring(L"Z:\\usr\\share\\wine\\gecko"), std::wstring(L"Z:\\opt\\wine\\gecko")})
    if (FolderExists(folder)) return true;
  return false;
}

}  // namespace

extern "C" wxWindow* SarvokeNewWebView(wxWindow* parent, const wxString& name, const wxPoint& pos,
                                       const wxSize& size) {
  static const bool available = HtmlEngineAvailable();
  if (!available || !wxWebView::IsBackendAvailable(wxWebViewBackendIE)) return nullptr;
  static const bool modern = [] {
    wxLogNull quiet;  // where the setting cannot be written, the view renders in the older mode; no box
    return wxWebViewIE::MSWSetEmulationLevel(wxWEBVIEWIE_EMU_IE11);
  }();
  (void)modern;
  return wxWebView::New(parent, wxID_ANY, "about:blank", pos, size, wxWebViewBackendIE, 0, name);
}

extern "C" void SarvokeWebViewLoad(wxWindow* view, const wxString& url) {
  if (auto* web = dynamic_cast<wxWebView*>(view)) web->LoadURL(url);
}

namespace sarvoke {

const WebViewModule& LoadWebViewModule() {
  static const WebViewModule module{&SarvokeNewWebView, &SarvokeWebViewLoad};
  return module;
}

}  // namespace sarvoke
