// What the window needs from the system below wxWidgets: a compact style sheet, so that controls fit the
// heights the window gives them, one font for the widgets that wxWidgets does not reach (menus, dialogs,
// tooltips), the faces to draw Chinese in, closing on a signal, and why the toolkit could not start.
// GTK on Linux (native_backend_gtk.cpp), Win32 on Windows (native_backend_win32.cpp).
#pragma once

#include <string>
#include <vector>

class wxIconBundle;
class wxWindow;

namespace sarvoke {

// On the GUI thread, first thing once the toolkit has started, and once its loop has ended (also when it
// could not start). The system's font configuration, which the window's first text waits for, is read
// meanwhile on a thread of its own, while the theme loads.
void ToolkitStarted();
void ToolkitEnded();
// Installs the window's style sheet on the default screen (once): controls compact enough for the heights
// the window gives them, and every widget's text in `face` (UTF-8) at `points`, the widgets that
// wxWidgets does not reach (menus, dialogs, tooltips) included. One sheet, loaded once: each sheet added
// has the toolkit work out every widget's style again.
void InstallStyle(const std::string& face, double points);
// Every window of the program without an icon of its own (the message boxes, the dialogs) shows `icons`.
void UseIconsForEveryWindow(const wxIconBundle& icons);
// The scrollbars of `window` and its inner windows stay drawn while there is something to scroll, rather
// than showing only under the mouse, so that a list says it holds more rows than fit.
void KeepScrollbarsShown(wxWindow* window);
// The height the theme draws `window` at, in pixels: asked of the system alone, without wxWidgets' best
// size, which measures the width of every item of a list as well.
int NaturalHeight(wxWindow* window);
// The faces with Chinese letters and proportional Latin ones to draw the window in, the best first, for
// when the system's GUI font lacks Chinese.
std::vector<std::string> PreferredChineseFaces();
// The system's requests to end the program (SIGTERM and SIGINT) close the top window as its close box
// does, so that the settings are written.
void CloseTopWindowOnEndRequests();
// Why the toolkit could not start, in a terminal user's words.
std::string ToolkitStartProblem();

}  // namespace sarvoke
