// sarvoke-window: the program's window on its own, with the settings file in the settings folder (beside
// the program or in the user's configuration folder, see SettingsFolder) or in the folder --run-dir DIR.
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "gui/wx_window.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  // UTF-8 everywhere: on Windows argv is in the ANSI code page, which cannot carry every folder's name.
  std::vector<std::string> arguments = sarvoke::ProgramArguments(argc, argv);
  argc = static_cast<int>(arguments.size());
  std::vector<char*> pointers;
  for (std::string& a : arguments) pointers.push_back(a.data());
  argv = pointers.data();
  std::string runDirectory = sarvoke::SettingsFolder();
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--run-dir") == 0 && i + 1 < argc) {
      runDirectory = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  rest.push_back(nullptr);
  return sarvoke::RunWindowProgram(restCount, rest.data(), runDirectory);
}
