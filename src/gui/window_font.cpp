#include "gui/window_font.h"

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

double LayoutScale(const wxWindow& window, const wxFont& font) {
  // A Chinese letter is one em wide. Measured without a device context of its own, which would load the
  // face once more for itself.
  int em = 0;
  window.GetTextExtent(wxString::FromUTF8("\xe4\xb8\xad"), &em, nullptr, nullptr, nullptr, &font);  // 中
  return std::max(1.0, static_cast<double>(em) / kDesignFontPixels);
}

}  // namespace sarvoke
