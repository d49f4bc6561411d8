// Loads the window's modules (the web view's, the HTML window's): beside the program first, then where an
// install puts them (a path relative to the program's folder, so that any prefix works), then where the
// build put them.
#include <dlfcn.h>

#include <string>

#include "gui/html_view_module.h"
#include "gui/web_view_module.h"
#include "platform/files.h"

namespace sarvoke {
namespace {

// The module stays loaded: its windows live as long as the window.
void* LoadModule(const std::string& fileName, const std::string& buildPath) {
  const std::string here = ProgramDirectory() + "/";
  for (const std::string& path :
       {here + fileName, here + SARVOKE_MODULE_INSTALLED "/" + fileName, buildPath}) {
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return nullptr;
}

template <typename Function>
Function Find(void* handle, const char* name) {
  return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

int htmlLinkClicked = -1;

}  // namespace

const WebViewModule& LoadWebViewModule() {
  static const WebViewModule module = [] {
    WebViewModule m;
    void* handle = LoadModule(SARVOKE_WEB_VIEW_MODULE_NAME, SARVOKE_WEB_VIEW_MODULE_PATH);
    auto newView = Find<decltype(&SarvokeNewWebView)>(handle, "SarvokeNewWebView");
    auto load = Find<decltype(&SarvokeWebViewLoad)>(handle, "SarvokeWebViewLoad");
    if (newView && load) {
      m.newView = newView;
      m.load = load;
    }
    return m;
  }();
  return module;
}

const HtmlViewModule& LoadHtmlViewModule() {
  static const HtmlViewModule module = [] {
    HtmlViewModule m;
    void* handle = LoadModule(SARVOKE_HTML_VIEW_MODULE_NAME, SARVOKE_HTML_VIEW_MODULE_PATH);
    auto newView = Find<decltype(&SarvokeNewHtmlView)>(handle, "SarvokeNewHtmlView");
    auto show = Find<decltype(&SarvokeHtmlViewShow)>(handle, "SarvokeHtmlViewShow");
    auto linkClicked = Find<decltype(&SarvokeHtmlLinkClickedEvent)>(handle, "SarvokeHtmlLinkClickedEvent");
    if (newView && show && linkClicked) {
      m.newView = newView;
      m.show = show;
      m.linkClicked = linkClicked;
      htmlLinkClicked = linkClicked();
    }
    return m;
  }();
  return module;
}

int HtmlLinkClickedEventType() { return htmlLinkClicked; }

}  // namespace sarvoke
