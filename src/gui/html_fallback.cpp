#include "gui/html_fallback.h"

#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "board/board_pages.h"
#include "gui/html_view_module.h"
#include "platform/files.h"
#include "platform/image_converter.h"
#include "platform/read_url.h"
#include "platform/threads.h"
#include "text/code_page.h"
#include "text/html_entities.h"

namespace sarvoke {
namespace {

// A picture of the page is small (a 16-pixel icon, 30-pixel avatars); more is not one of them.
constexpr std::size_t kPictureBytesLimit = 256u << 10;
constexpr long kPictureDeadlineMs = 10000;

// The pictures fetched so far, by address: the name of their copy in wxWidgets' memory file system, or ""
// when the address gave no picture (not asked again while the program runs). Only the window's thread
// touches it.
std::map<std::string, std::string>& Pictures() {
  static std::map<std::string, std::string> pictures;
  return pictures;
}
std::set<std::string>& Fetching() {
  static std::set<std::string> fetching;
  return fetching;
}

// The picture in `bytes` as an image, or an invalid one: PNG and JPEG through the program's own bounded
// decoder, GIF (the pin icon's format) when small and its canvas within the pixel limit.
wxImage DecodeSafely(const Bytes& bytes) {
  if (bytes.empty() || bytes.size() > kPictureBytesLimit) return wxImage();
  if (bytes.size() >= 10 && std::string(bytes.begin(), bytes.begin() + 3) == "GIF") {
    const auto at = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    const std::uint64_t w = at(6) | at(7) << 8, h = at(8) | at(9) << 8;
    if (w * h > kPicturePixelLimit) return wxImage();
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_GIF) ||
        static_cast<std::uint64_t>(image.GetWidth()) * image.GetHeight() > kPicturePixelLimit)
      return wxImage();
    return image;
  }
  RgbPicture picture;
  if (!DecodePicture(bytes, picture)) return wxImage();
  wxImage image(picture.width, picture.height, false);
  std::copy(picture.pixels.begin(), picture.pixels.end(), image.GetData());
  return image;
}

// The address of every <img src="http://..."> of the page, as written there.
std::vector<std::string> PictureAddresses(const std::string& page) {
  std::vector<std::string> out;
  const std::string lead = "<img src=\"http://";
  for (auto at = page.find(lead); at != std::string::npos; at = page.find(lead, at + 1)) {
    const auto start = at + 10, end = page.find('"', start);
    if (end == std::string::npos) break;
    out.push_back(page.substr(start, end - start));
  }
  return out;
}

// The page with each web picture pointed at its fetched copy, or left out while it has none.
std::string WithFetchedPictures(const std::string& page) {
  std::string out;
  const std::string lead = "<img src=\"http://";
  std::size_t from = 0;
  for (auto at = page.find(lead); at != std::string::npos; at = page.find(lead, from)) {
    const auto start = at + 10, end = page.find('"', start), close = page.find('>', start);
    if (end == std::string::npos || close == std::string::npos) break;
    out.append(page, from, at - from);
    const auto found = Pictures().find(page.substr(start, end - start));
    if (found != Pictures().end() && !found->second.empty())
      out.append("<img src=\"memory:").append(found->second).append(page, end, close + 1 - end);
    from = close + 1;
  }
  return out.append(page, from, std::string::npos);
}

}  // namespace

HtmlFallback* HtmlFallback::Create(wxWindow* parent, const wxString& name, const wxPoint& pos,
                                   const wxSize& size) {
  const HtmlViewModule& module = LoadHtmlViewModule();
  if (!module.newView) return nullptr;
  wxWindow* window = module.newView(parent, name, pos, size);
  if (!window) return nullptr;
  static const bool memoryFiles = [] {
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    return true;
  }();
  (void)memoryFiles;
  auto* fallback = new HtmlFallback(window);
  window->SetClientObject(fallback);  // the window deletes it
  return fallback;
}

HtmlFallback* HtmlFallback::Of(wxWindow* window) {
  return window ? dynamic_cast<HtmlFallback*>(window->GetClientObject()) : nullptr;
}

void HtmlFallback::ShowFile(const std::string& path) {
  Bytes bytes, css;
  if (!ReadWholeFile(path, bytes)) {
    page_.clear();
    path_ = path;
    Render();
    return;
  }
  const auto slash = path.find_last_of("/\\");
  ReadWholeFile(path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "lyb.css", css);
  page_ = AnsiToUtf8(BoardPageWithoutStylesheet(std::string(bytes.begin(), bytes.end()),
                                                std::string(css.begin(), css.end())));
  path_ = path;
  Render();

  std::vector<std::string> wanted;
  for (const std::string& address : PictureAddresses(page_))
    if (!Pictures().count(address) && Fetching().insert(address).second) wanted.push_back(address);
  if (wanted.empty()) return;
  wxWeakRef<wxWindow> view(window_);
  StartThread([view, wanted] {
    for (const std::string& address : wanted) {
      // The address is the page's text, where HTML writes & as &amp;.
      wxImage image = DecodeSafely(ReadUrl(DecodeHtmlEntities(address), kPictureDeadlineMs));
      if (!wxTheApp) return;
      wxTheApp->CallAfter([view, address, image] {
        static int next = 0;
        std::string name;
        if (image.IsOk()) {
          name = "sarvoke-board-picture-" + std::to_string(++next) + ".png";
          wxMemoryFSHandler::AddFile(name, image, wxBITMAP_TYPE_PNG);
        }
        Pictures()[address] = name;
        Fetching().erase(address);
        if (HtmlFallback* self = Of(view.get()); self && !name.empty()) self->Render();
      });
    }
  });
}

void HtmlFallback::Render() {
  shown_ = WithFetchedPictures(page_);
  LoadHtmlViewModule().show(window_, wxString::FromUTF8(shown_), wxString::FromUTF8(path_));
}

}  // namespace sarvoke
