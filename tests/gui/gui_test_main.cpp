// The window tests' helpers and main: the tests run inside the toolkit's message loop, as the program's
// handlers do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/evtloop.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "gui_test_support.h"
#include "tests_in_loop.h"

namespace sarvoke::test {

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  // A nested loop of its own rather than a yield: handlers that run meanwhile may yield themselves.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // A 5 ms timer checks `done` and ends the nested loop, so the deadline can be overshot by about
  // one tick. The result comes from a last call of `done`, so a condition met just at the deadline
  // still counts.
  wxGUIEventLoop loop;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (done() || std::chrono::steady_clock::now() > deadline) loop.Exit();
  });
  timer.Start(5);
  loop.Run();
  timer.Stop();
  return done();
}

void PumpFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The timeout is a second longer than `ms`, so the time condition, not the deadline, normally
  // ends the loop.
  PumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, ms + 1000);
}

wxString U8(const char8_t* utf8) { return wxString::FromUTF8(reinterpret_cast<const char*>(utf8)); }

std::string MakeTempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sarvoke-gui-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place and returns null on failure, which gives an empty string
  // here.
  char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

std::string SaveScreenshot(const std::string& name) {
  std::filesystem::create_directories(SARVOKE_ARTEFACT_DIR);
  const std::string path = std::string(SARVOKE_ARTEFACT_DIR) + "/" + name;
  PumpFor(300);  // let the last changes paint
  // ImageMagick's import captures the root window, that is the whole screen. When the command
  // fails, an empty path is returned.
  const std::string command = "import -window root '" + path + "'";
  return std::system(command.c_str()) == 0 ? path : std::string();
}

wxPoint OffsetOnScreen(wxWindow* widget, wxWindow* origin) {
  return widget->GetScreenPosition() - origin->GetScreenPosition();
}

GtkWidget* VisibleMessageDialog() {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    // When several message boxes are visible, the last one in the list wins.
    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_WIDGET(l->data);
  }
  g_list_free(all);
  return found;
}

wxString MessageDialogText(GtkWidget* dialog) {
  gchar* text = nullptr;
  // The "text" property comes back as a newly allocated string, which is freed with g_free once it
  // has been copied.
  g_object_get(dialog, "text", &text, nullptr);
  const wxString s = wxString::FromUTF8(text ? text : "");
  g_free(text);
  return s;
}

WindowManager::WindowManager() {
  // Without openbox no process is started, pid_ stays -1 and Running() is false.
  if (std::system("command -v openbox >/dev/null 2>&1") != 0) return;
  pid_ = fork();
  // In the child, output and errors go to /dev/null before the exec. Exit code 127 means the exec
  // failed.
  if (pid_ == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Ready once it has said so on the root window.
  PumpUntil(
      [] { return std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window") == 0; },
      10000);
  // A short pause after openbox reports itself ready.
  PumpFor(200);
}

WindowManager::~WindowManager() {
  // A pid of -1 (openbox not found, or fork failed) means there is no process to stop.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waiting for the child reaps it, so no zombie is left behind.
  waitpid(pid_, nullptr, 0);
  PumpFor(200);
}

}  // namespace sarvoke::test

int main(int argc, char** argv) { return sarvoke::test::RunTestsInsideTheLoop(argc, argv); }
