// Key codes as the key-pressed handlers expect them: Windows virtual-key codes (Enter is 13).
#pragma once

#include <wx/event.h>

namespace sarvoke {

// The virtual-key code of a key event; 0 for a key that has none.
int VirtualKeyOf(const wxKeyEvent& e);

}  // namespace sarvoke
