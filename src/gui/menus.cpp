// The pop-up menus of the model, shown at the mouse; the chosen item runs its handler.
#include <wx/menu.h>

#include "gui/main_frame_class.h"
#include "gui/wx_text.h"

namespace sarvoke {

void MainFrame::ShowMenu(const Text& menuName) {
  if (shutDown_) return;
  const std::vector<MenuEntry> entries = Model().Menu(menuName);
  if (entries.empty()) return;
  wxMenu menu;
  const int firstId = wxID_HIGHEST + 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].caption.empty()) {
      menu.AppendSeparator();
    } else {
      menu.Append(firstId + static_cast<int>(i), ToWx(entries[i].caption));
    }
  }
  const int id = GetPopupMenuSelectionFromUser(menu, wxDefaultPosition);
  const int index = id - firstId;
  if (id == wxID_NONE || index < 0 || index >= static_cast<int>(entries.size())) return;
  RunHandler(entries[index].caption, Event::MenuSelected);
}

}  // namespace sarvoke
