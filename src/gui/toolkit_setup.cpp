// Preparing the toolkit once for the window.
#include <wx/wx.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "gui/main_frame.h"
#include "gui/native_backend.h"
#include "gui/program_icon.h"
#include "gui/window_font.h"

namespace sarvoke {
namespace {

#ifdef NDEBUG
// A failed check of the toolkit's in a release build: one line on standard error for each place and
// message, and the program goes on. The toolkit's own dialog asks the user what only a developer can
// answer, and a check that fails while painting brings it back as soon as it is closed.
void ReportToolkitCheck(const wxString& file, int line, const wxString& function, const wxString& condition,
                        const wxString& message) {
  static std::mutex mutex;
  static std::set<std::tuple<std::string, int, std::string>> reported;
  std::lock_guard lock(mutex);
  if (!reported.insert({file.utf8_string(), line, message.utf8_string()}).second) return;
  std::fprintf(stderr, "sarvoke: toolkit check failed in %s (%s:%d): %s %s\n", function.utf8_str().data(),
               file.utf8_str().data(), line, condition.utf8_str().data(), message.utf8_str().data());
}
#endif

}  // namespace

void PrepareToolkit() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
#ifdef NDEBUG
  wxSetAssertHandler(ReportToolkitCheck);
#endif
  wxInitAllImageHandlers();
  const wxFont& font = WindowFont();
  InstallStyle(font.GetFaceName().utf8_string(), font.GetFractionalPointSize());
  UseIconsForEveryWindow(ProgramIcons());
}

}  // namespace sarvoke
