// The window's font: the desktop's own GUI font size, never smaller, in a face that has both Chinese and
// Latin letters with proper spaces; and how much larger than the design's 12 pixels it is.
#pragma once

#include <wx/font.h>
#include <wx/window.h>

namespace sarvoke {

// The font of every control, menu and box of the window.
wxFont WindowFont();
// The window's font against the design's (at least 1): positions and sizes scale by it. Measured by
// `window`, as its widgets will measure their text.
double LayoutScale(const wxWindow& window, const wxFont& font);

}  // namespace sarvoke
