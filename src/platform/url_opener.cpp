#include "platform/url_opener.h"

#include <memory>
#include <mutex>

#include "text/code_page.h"

namespace sarvoke {
namespace {

std::mutex handlerMutex;
std::shared_ptr<std::function<bool(const std::string&)>> handler;

}  // namespace

bool IsHandedOverAddress(std::string_view address) {
  // Exact spelling, letter case included: every text the program hands over is written with these
  // prefixes, and a refusal is safer than a scheme nobody meant.
  static constexpr std::string_view kPrefixes[] = {"http://", "https://", "thunder://", "Flashget://",
                                                   "qqdl://"};
  for (std::string_view p : kPrefixes) {
    if (address.substr(0, p.size()) == p) return true;
  }
  return false;
}

namespace {

// The handler a test set, else the system's.
bool HandOver(const std::string& utf8) try {
  std::shared_ptr<std::function<bool(const std::string&)>> h;
  {
    std::lock_guard lock(handlerMutex);
    h = handler;
  }
  return h ? (*h)(utf8) : HandToSystemHandler(utf8);
} catch (...) {
  return false;
}

}  // namespace

bool OpenUrl(const Text& address) try {
  return IsHandedOverAddress(address) && HandOver(AnsiToUtf8(address));
} catch (...) {
  return false;
}

bool OpenFolder(const std::string& utf8) { return HandOver(utf8); }

void SetUrlHandler(std::function<bool(const std::string& utf8)> f) {
  std::lock_guard lock(handlerMutex);
  handler = f ? std::make_shared<std::function<bool(const std::string&)>>(std::move(f)) : nullptr;
}

}  // namespace sarvoke
