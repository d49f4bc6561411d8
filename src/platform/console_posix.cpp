#include "platform/console.h"

namespace sarvoke {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// Terminals take UTF-8 as it is.
void UseConsoleForOutput() {}

}  // namespace sarvoke
