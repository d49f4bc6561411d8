// The program's message box: the title "信息：", the text, and one button "确定" in any locale; centred on
// its parent, with the program's icon.
#pragma once

#include "text/text.h"

class wxWindow;

namespace sarvoke {

// Shows the box modally over `parent` (may be null before the main window exists); returns when it was
// answered.
void ShowProgramMessageBox(wxWindow* parent, const Text& message);

}  // namespace sarvoke
