// The HTML window on Windows: linked in (html_view_module.cpp), as every library is there.
#include "gui/html_view_module.h"

namespace sarvoke {

const HtmlViewModule& LoadHtmlViewModule() {
  static const HtmlViewModule module{SarvokeNewHtmlView, SarvokeHtmlViewShow, SarvokeHtmlLinkClickedEvent};
  return module;
}

int HtmlLinkClickedEventType() { return SarvokeHtmlLinkClickedEvent(); }

}  // namespace sarvoke
