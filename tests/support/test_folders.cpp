/*
 * Gives tests a new folder under the temporary folder, things at a path that are not regular
 * files, and environment changes, each with one Windows branch and one POSIX branch.
 */
#include "support/test_folders.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace sarvoke {

std::string MakeTestFolder(std::string_view prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // A random nine-digit suffix is drawn; create_directory returns false when the name exists, so
  // up to 100 names are tried before throwing.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path dir =
        base / (std::string(prefix) + "-" + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(dir)) {
      // u8string yields the path in UTF-8 on every system, copied into a char string.
      const std::u8string utf8 = dir.u8string();
      return std::string(utf8.begin(), utf8.end());
    }
  }
  throw std::runtime_error("no test folder could be made");
}

void MakeSpecialFile(const std::string& path) {
#ifdef _WIN32
  std::filesystem::create_directory(std::filesystem::u8path(path));
#else
  // Mode 0600; a failure is ignored.
  mkfifo(path.c_str(), 0600);
#endif
}

void MakeEndlessDeviceLink(const std::string& path) {
#ifdef _WIN32
  std::filesystem::create_directory(std::filesystem::u8path(path));
#else
  (void)!symlink("/dev/zero", path.c_str());
#endif
}

// The C runtime of Windows has _putenv_s where POSIX has setenv.
void SetEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

void UnsetEnvironment(const std::string& name) {
#ifdef _WIN32
  // On Windows an empty value given to _putenv_s removes the variable.
  _putenv_s(name.c_str(), "");
#else
  unsetenv(name.c_str());
#endif
}

}  // namespace sarvoke
