// The system's handler on Windows: ShellExecuteW with the verb "open", as Explorer opens a link.
// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

#include "platform/url_opener.h"
#include "platform/wide_text.h"

namespace sarvoke {

bool HandToSystemHandler(const std::string& utf8) {
  // Some handlers are COM objects; the documentation asks for COM on the calling thread. A thread that
  // already has another apartment keeps it.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", Wide(utf8).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(com)) CoUninitialize();
  // 32 and below are errors: SE_ERR_NOASSOC (31) when no program takes the scheme, so that the caller's
  // fallback (the clipboard) runs.
  return result > 32;
}

}  // namespace sarvoke
