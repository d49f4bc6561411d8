/*
 * POSIX side of console.h: arguments and environment pass through as the bytes the system holds,
 * with no conversion, and running another program replaces this process by exec.
 */
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sarvoke {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// Terminals take UTF-8 as it is.
void UseConsoleForOutput() {}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The 1 overwrites a value that is already set.
void SetEnvironmentValue(const char* name, const std::string& utf8) { setenv(name, utf8.c_str(), 1); }

bool RunProgramInstead(const std::string& path, const std::vector<std::string>& args, std::string& why) {
  // argv[0] is the path itself. const_cast is needed because execv takes char* const[]; the
  // strings outlive the call.
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // execv needs the list to end with a null pointer.
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  // execv returns only on failure, and errno then says why.
  why = std::strerror(errno);
  return false;
}

}  // namespace sarvoke
