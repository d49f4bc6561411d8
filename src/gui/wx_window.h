// The program's window entry: initialises wxWidgets, opens the main window of the program-wide state and
// runs the message loop until the window is closed.
//
//   int main(int argc, char** argv) {
//     return sarvoke::RunWindowProgram(argc, argv, sarvoke::ProgramDirectory());
//   }
#pragma once

#include <memory>
#include <string>

namespace sarvoke {

struct App;

// What ShowWindowAndRunLoop returns when the toolkit could not start (no display, or one that cannot be
// opened).
inline constexpr int kToolkitDidNotStart = 2;

// Opens the window of `app` and runs the message loop until it is closed (a fit for ProgramStart's
// showWindowAndRunLoop). SIGTERM and SIGINT close the window as its close box does. Returns 0,
// kToolkitDidNotStart, or another non-zero status when the window did not open.
int ShowWindowAndRunLoop(const std::shared_ptr<App>& app, int argc, char** argv);

// The whole windowed program: ProgramStart with the window. Returns the program's exit status: 0, 1 when
// the window did not open (a message box said why), 2 when there is no display to open it on (one line on
// standard error says so).
int RunWindowProgram(int argc, char** argv, std::string runDirectory);

}  // namespace sarvoke
