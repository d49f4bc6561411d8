// Scratch folders and environment variables for tests, the same on every system.
//
//   const std::string dir = MakeTestFolder("sarvoke-app");   // a new empty folder under the temp folder
//   SetEnvironment("XDG_RUNTIME_DIR", dir);
#pragma once

#include <string>
#include <string_view>

namespace sarvoke {

// A new, empty folder in the system's temporary-files folder whose name begins with `prefix`; its path in
// UTF-8 without a trailing separator. The test removes it.
std::string MakeTestFolder(std::string_view prefix);

// Makes something at `path` that is not a regular file: a named pipe where the file system has them, a
// folder elsewhere (Windows).
void MakeSpecialFile(const std::string& path);

// Makes `path` a link to a device that reads without end (/dev/zero) where the system has one, a folder
// elsewhere (Windows).
void MakeEndlessDeviceLink(const std::string& path);

// Sets or removes one environment variable of this process.
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

}  // namespace sarvoke
