// The program's icon, drawn from the SVG that the build embeds, so that the window has it without an
// installation.
#pragma once

#include <wx/iconbndl.h>

namespace sarvoke {

// The icon at the sizes a desktop asks for (16 to 256 pixels).
const wxIconBundle& ProgramIcons();

}  // namespace sarvoke
