#include "gui/window_font.h"

#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

#include <algorithm>

#include "gui/native_backend.h"
#include "gui/window_layout.h"

namespace sarvoke {

wxFont WindowFont() {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (!font.IsOk()) font = *wxNORMAL_FONT;
  // A face with Chinese letters and proportional Latin ones.
  for (const std::string& face : PreferredChineseFaces()) {
    if (wxFontEnumerator::IsValidFacename(wxString::FromUTF8(face))) {
      font.SetFaceName(wxString::FromUTF8(face));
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
