// The window's system services on Windows. Win32's controls are compact and draw their scrollbars
// already, and wxMSW gives every control the font it is given; what is left is the font faces, the end
// requests and the reason for a failed start.
#include <wx/iconbndl.h>
#include <wx/window.h>

#include "gui/native_backend.h"

namespace sarvoke {

void ToolkitStarted() {}
void ToolkitEnded() {}

// Win32's controls are compact already, and menus, message boxes and tooltips draw in the system's own
// fonts, which the user chose.
void InstallStyle(const std::string&, double) {}

// The message boxes and dialogs are Windows' own; they show the icon of the program's resources.
void UseIconsForEveryWindow(const wxIconBundle&) {}

void KeepScrollbarsShown(wxWindow*) {}

// A Win32 control's best height is a sum of metrics, cheap to ask.
int NaturalHeight(wxWindow* window) { return window ? window->GetBestSize().y : 0; }


// Microsoft YaHei UI is the system's Chinese UI face since Windows 8 (Microsoft YaHei on 7); SimSun is on
// every Chinese Windows.
std::vector<std::string> PreferredChineseFaces() { return {"Microsoft YaHei UI", "Microsoft YaHei", "SimSun"}; }

// Windows ends a window program with WM_CLOSE or WM_QUERYENDSESSION, which wxWidgets turns into the close
// box's event already.
void CloseTopWindowOnEndRequests() {}

std::string ToolkitStartProblem() { return "the window could not be made"; }

}  // namespace sarvoke
