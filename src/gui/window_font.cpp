#include "gui/window_font.h"

#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

#include <algorithm>

#include "gui/window_layout.h"

namespace sarvoke {
namespace {

// A face with Chinese letters and proportional Latin ones. The 12-pixel size the design names is the
// height of a Windows font's em; asked of a CJK face as its line height, it gives an 8-pixel em, at
// which a space is hinted away.
const char* const kCjkFaces[] = {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
                                 "Microsoft YaHei"};

}  // namespace

wxFont WindowFont() {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (!font.IsOk()) font = *wxNORMAL_FONT;
  for (const char* face : kCjkFaces) {
    if (wxFontEnumerator::IsValidFacename(face)) {
      font.SetFaceName(face);
      break;
    }
  }
  return font;
}

double LayoutScale(const wxFont& font) {
  // A Chinese letter is one em wide.
  wxBitmap scratch(8, 8);
  wxMemoryDC dc(scratch);
  dc.SetFont(font);
  const int em = dc.GetTextExtent(wxString::FromUTF8("\xe4\xb8\xad")).x;  // 中
  return std::max(1.0, static_cast<double>(em) / kDesignFontPixels);
}

}  // namespace sarvoke
