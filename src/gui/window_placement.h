// The window's place on the screen between runs: its position, its size and whether it was maximized, in
// a section of its own of the settings file (the three settings of 配置 are the core's).
//
//   [窗口]
//   左=120
//   上=80
//   宽=900
//   高=640
//   最大化=0
#pragma once

#include <wx/gdicmn.h>

#include <string>

namespace sarvoke {

inline constexpr std::string_view kPlacementSection = "窗口";

struct WindowPlacement {
  wxRect rect;  // the window's outer place when not maximized
  bool maximized = false;
};

// The placement stored in the settings file at `path`; false when it holds none (or a size of nothing).
bool ReadWindowPlacement(const std::string& path, WindowPlacement& out);
// Writes the placement into its section, leaving the rest of the file as it is; false when the file
// could not be read or written.
bool WriteWindowPlacement(const std::string& path, const WindowPlacement& placement);

}  // namespace sarvoke
