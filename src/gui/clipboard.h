// Putting a text on the system's clipboard.
#pragma once

#include "text/text.h"

namespace sarvoke {

// Puts `text` on the clipboard, on the GUI thread; it stays there after the program ends where a
// clipboard manager runs.
void PutOnClipboard(const Text& text);

}  // namespace sarvoke
