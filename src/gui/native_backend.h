// What the window needs from GTK below wxWidgets: a compact style sheet, so that controls fit the heights
// the window gives them, and one font for the widgets that wxWidgets does not reach (menus, dialogs,
// tooltips).
#pragma once

#include <string>

class wxIconBundle;
class wxWindow;

namespace sarvoke {

// Installs the window's style sheet on the default screen (once).
void InstallCompactStyle();
// Every window of the program without an icon of its own (the message boxes, the dialogs) shows `icons`.
void UseIconsForEveryWindow(const wxIconBundle& icons);
// The scrollbars of `window` and its inner windows stay drawn while there is something to scroll, rather
// than showing only under the mouse, so that a list says it holds more rows than fit.
void KeepScrollbarsShown(wxWindow* window);
// Every widget of the program draws its text in `face` (UTF-8) at `points`.
void UseFontEverywhere(const std::string& face, double points);

}  // namespace sarvoke
