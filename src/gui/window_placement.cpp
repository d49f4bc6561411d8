/*
 * Stores the window's position, size and maximized flag as whole numbers in their own section of
 * an INI settings file. A read succeeds only when all four size and position keys parse fully and
 * the size is positive; the maximized key is optional. A write first loads the existing file, so
 * the other sections survive, then sets the five keys and saves.
 */
#include "gui/window_placement.h"

#include <charconv>

#include "platform/ini_file.h"

namespace sarvoke {
namespace {

constexpr std::string_view kLeft = "左", kTop = "上", kWidth = "宽", kHeight = "高", kMaximized = "最大化";

// from_chars must use up the whole value, so an empty value, "12px" or "+5" all count as missing.
bool ReadNumber(const IniFile& file, std::string_view key, int& out) {
  const Text value = IniValue(file, kPlacementSection, key);
  const char* end = value.data() + value.size();
  const auto [at, error] = std::from_chars(value.data(), end, out);
  return error == std::errc() && at == end;
}

}  // namespace

bool ReadWindowPlacement(const std::string& path, WindowPlacement& out) {
  IniFile file;
  if (LoadIniFile(path, file) != SmallFileRead::Ok) return false;
  WindowPlacement p;
  int maximized = 0;
  // One missing or malformed key fails the whole read and leaves `out` untouched.
  if (!ReadNumber(file, kLeft, p.rect.x) || !ReadNumber(file, kTop, p.rect.y) ||
      !ReadNumber(file, kWidth, p.rect.width) || !ReadNumber(file, kHeight, p.rect.height))
    return false;
  if (p.rect.width <= 0 || p.rect.height <= 0) return false;
  // A missing or unreadable maximized key means not maximized; any nonzero number, such as 2,
  // counts as maximized.
  p.maximized = ReadNumber(file, kMaximized, maximized) && maximized != 0;
  out = p;
  return true;
}

bool WriteWindowPlacement(const std::string& path, const WindowPlacement& placement) {
  IniFile file;
  const SmallFileRead status = LoadIniFile(path, file);
  // A file that could not be read is not replaced by one that holds only the window's place.
  if (status != SmallFileRead::Ok && status != SmallFileRead::Missing) return false;
  // A Missing file starts out empty, so the save creates a file that holds only this section.
  SetIniValue(file, kPlacementSection, kLeft, std::to_string(placement.rect.x));
  SetIniValue(file, kPlacementSection, kTop, std::to_string(placement.rect.y));
  SetIniValue(file, kPlacementSection, kWidth, std::to_string(placement.rect.width));
  SetIniValue(file, kPlacementSection, kHeight, std::to_string(placement.rect.height));
  SetIniValue(file, kPlacementSection, kMaximized, placement.maximized ? "1" : "0");
  return SaveIniFile(path, file);
}

}  // namespace sarvoke
