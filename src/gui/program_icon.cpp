#include "gui/program_icon.h"

#include <wx/bmpbndl.h>

#include <string>

#include "gui/program_icon_svg.h"

namespace sarvoke {

const wxIconBundle& ProgramIcons() {
  static const wxIconBundle icons = [] {
    wxIconBundle bundle;
    // The parser writes into its text.
    std::string svg = kProgramIconSvg;
    const wxBitmapBundle drawn = wxBitmapBundle::FromSVG(svg.data(), wxSize(256, 256));
    // The sizes of title bars, task bars and window switchers. Larger ones come from the icon theme the
    // package installs; drawn here they took a tenth of the window's start, mostly in handing them over.
    for (int size : {16, 24, 32, 48, 64}) {
      const wxBitmap bitmap = drawn.GetBitmap(wxSize(size, size));
      if (!bitmap.IsOk()) continue;
      wxIcon icon;
      icon.CopyFromBitmap(bitmap);
      bundle.AddIcon(icon);
    }
    return bundle;
  }();
  return icons;
}

}  // namespace sarvoke
