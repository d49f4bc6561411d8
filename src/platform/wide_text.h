// UTF-8 and UTF-16 for the Windows variants of the platform files: the program's paths and texts at its
// edges are UTF-8, the system's wide calls take UTF-16.
//
//   CreateFileW(Wide(path).c_str(), ...)
#pragma once

#include <string>
#include <string_view>

namespace sarvoke {

// UTF-8 -> UTF-16; an invalid sequence becomes U+FFFD.
std::wstring Wide(std::string_view utf8);
// UTF-16 -> UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view wide);

}  // namespace sarvoke
