// Files and folders through the wide Win32 calls: the program's paths are UTF-8, converted at each call, so
// that a name outside code page 936 still opens.
// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <cstdint>

#include "platform/files.h"
#include "platform/wide_text.h"

namespace sarvoke {
namespace {

struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

// Reads to the end, keeping at most `limit` bytes; false on a read error, `tooLarge` set when there was
// more.
bool ReadAll(HANDLE h, std::size_t limit, Bytes& out, bool& tooLarge) {
  tooLarge = false;
  unsigned char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr)) return false;
    if (n == 0) return true;
    if (out.size() + n > limit) {
      tooLarge = true;
      return true;
    }
    out.insert(out.end(), buffer, buffer + n);
  }
}

std::string WithSeparator(std::string dir) {
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir;
}

}  // namespace

bool ReadWholeFile(const std::string& path, Bytes& out) {
  out.clear();
  Handle f(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.ok()) return false;
  bool tooLarge = false;
  return ReadAll(f.h, SIZE_MAX, out, tooLarge);
}

SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, Bytes& out) {
  out.clear();
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? SmallFileRead::Missing
                                                                          : SmallFileRead::Unreadable;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return SmallFileRead::NotRegular;
  Handle f(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.ok()) return SmallFileRead::Unreadable;
  // A device or a pipe opened under a file's name is not read.
  if (GetFileType(f.h) != FILE_TYPE_DISK) return SmallFileRead::NotRegular;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(f.h, &size)) return SmallFileRead::Unreadable;
  if (static_cast<std::uint64_t>(size.QuadPart) > limit) return SmallFileRead::TooLarge;
  bool tooLarge = false;
  if (!ReadAll(f.h, limit, out, tooLarge)) {
    out.clear();
    return SmallFileRead::Unreadable;
  }
  if (tooLarge) {  // it grew since
    out.clear();
    return SmallFileRead::TooLarge;
  }
  return SmallFileRead::Ok;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::wstring target = Wide(path);
  // A new file beside the old one, then moved over it: a crash leaves one or the other whole.
  std::wstring temp;
  Handle f(INVALID_HANDLE_VALUE);
  for (unsigned attempt = 0; attempt < 100 && !f.ok(); ++attempt) {
    temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(GetTickCount() + attempt) + L".tmp";
    f.h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!f.ok() && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (!f.ok()) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD n = 0;
    ok = WriteFile(f.h, bytes.data() + done, chunk, &n, nullptr) && n > 0;
    done += n;
  }
  ok = ok && FlushFileBuffers(f.h);
  ok = CloseHandle(f.h) && ok;
  f.h = INVALID_HANDLE_VALUE;
  // ReplaceFileW keeps the old file's attributes and security; it needs an old file, MoveFileExW does not.
  ok = ok && (ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                           nullptr) ||
              MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
  return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool FileExists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsWritableFile(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return false;
  // Whether this user may write it is known only by asking for write access.
  Handle f(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return f.ok() && GetFileType(f.h) == FILE_TYPE_DISK;
}

bool IsWritableFolder(const std::string& path) {
  const std::wstring dir = Wide(WithSeparator(path));
  // A folder under Program Files refuses new files to a user without elevation; making one is the test.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring probe = dir + L"sarvoke-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount() + attempt) + L".tmp";
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

bool MakeUserFolder(const std::string& folder) {
  // The user's own folders (application data, temporary files) already keep others out; a new folder
  // inherits that.
  const int rc = SHCreateDirectoryExW(nullptr, Wide(folder).c_str(), nullptr);
  if (rc != ERROR_SUCCESS && rc != ERROR_ALREADY_EXISTS && rc != ERROR_FILE_EXISTS) return false;
  const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ProgramDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return ".";
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);  // cut off: a long path
  }
  const auto slash = buffer.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return ".";
  return Utf8(buffer.substr(0, slash));
}

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
  if (n == 0 || n > MAX_PATH + 1) return ".\\";
  return WithSeparator(Utf8(std::wstring_view(buffer, n)));
}

std::string PrivateTempFolder() {
  // The temporary-files folder is the user's own on Windows (in the profile): a folder of the program's
  // inside it is private as well.
  const std::string dir = TempFolder() + "sarvoke";
  const std::wstring wide = Wide(dir);
  if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return {};
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // A link or junction planted in its place is refused, not followed.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return {};
  return dir + "\\";
}

UserFolders CurrentUserFolders() {
  UserFolders user;
  PWSTR path = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path) == S_OK && path)
    user.appData = Utf8(path);
  CoTaskMemFree(path);
  return user;
}

}  // namespace sarvoke
