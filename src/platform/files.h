// Whole-file reads and writes, and the folders the program uses.
#pragma once

#include <string>

#include "text/text.h"

namespace sarvoke {

// The file's bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, Bytes& out);

// What reading a small file of the user's came to.
enum class SmallFileRead { Ok, Missing, NotRegular, TooLarge, Unreadable };
// Reads the file at `path` when it is a regular file of at most `limit` bytes; a pipe, a device or a
// folder is not opened for reading at all, and nothing past the limit is read.
SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, Bytes& out);

// Replaces the file with `bytes`, whole: they go to a new file beside it, which is then renamed over it,
// so that a crash or a full disk leaves the old file or the new one, never half of one. False when it
// cannot be written (the old file then stays as it was).
bool WriteWholeFile(const std::string& path, const Bytes& bytes);
bool WriteWholeFile(const std::string& path, std::string_view bytes);
bool FileExists(const std::string& path);

// A regular file, or a link to one, that this user may write.
bool IsWritableFile(const std::string& path);
// A folder in which this user may make new files.
bool IsWritableFolder(const std::string& path);
// Makes `folder` with any parents it lacks; true when it is a folder afterwards. Where the system has
// permission modes, only the user may enter its last part (0700).
bool MakeUserFolder(const std::string& folder);

// The directory of the program file, without a trailing separator.
std::string ProgramDirectory();
// The temporary-files folder, with a trailing separator (as GetTempPathA gives it).
std::string TempFolder();
// A folder of the program's own for temporary files that this user alone may use, with a trailing
// separator; "" when none can be had. Made when missing.
std::string PrivateTempFolder();

// The user's folders that the settings folder depends on, as the system gives them (UTF-8 paths).
struct UserFolders {
  std::string xdgConfigHome;  // $XDG_CONFIG_HOME; used only when it is an absolute path
  std::string home;           // $HOME, or the password database's home folder when that is unset
  std::string appData{};      // the roaming application-data folder where the system has one (Windows)
};
// The folders of the user running the program.
UserFolders CurrentUserFolders();

}  // namespace sarvoke
