// The window as it opens: the search box has the focus, and a mailbox that cannot be reached is said on
// the board's page, not in a box before the user did anything.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <cstdio>
#include <fstream>

#include "app/app.h"
#include "board/board_refresh.h"
#include "gui/main_frame.h"
#include "gui_test_support.h"
#include "net/endpoints.h"
#include "platform/files.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

using test::PumpFor;
using test::PumpUntil;

// A loopback port that refuses connections: bound, never listened on.
struct RefusingPort {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  RefusingPort() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~RefusingPort() { close(fd); }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port); }
};

TEST(WindowOpening, TheSearchBoxHasTheFocus) {
  test::WindowManager manager;
  if (!manager.Running()) GTEST_SKIP() << "no window manager to give the window the focus";
  const std::string dir = test::MakeTempDirectory();
  auto app = CreateApp(dir);
  app->workersAtStart = false;  // no mailbox here
  wxWeakRef<wxFrame> frame = OpenMainWindow(app);
  ASSERT_TRUE(frame);
  wxWindow* searchBox = ControlWidget(frame, "编辑框1");
  ASSERT_TRUE(searchBox);
  EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == searchBox; }));
  frame->Close();
  PumpUntil([&] { return !frame; });
  ProgramExit(*app);
}

TEST(WindowOpening, WithoutAMailboxTheBoardsPageSaysSoAndNoBoxShows) {
  RefusingPort nobody;
  const Endpoints saved = CurrentEndpoints();
  Endpoints e = saved;
  for (Text* host : {&e.mailPop3Host, &e.mailSmtpHost, &e.publisherHost, &e.searchEngineHost,
                     &e.staticContentHost, &e.qqProfileHost, &e.qqTimeHost})
    *host = nobody.Host();
  SetCurrentEndpoints(e);
  const std::string dir = test::MakeTempDirectory();
  auto app = CreateApp(dir);
  app->boardFolder = dir + "/";
  bool boxShown = false;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (GtkWidget* box = test::VisibleMessageDialog()) {
      boxShown = true;
      gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    }
  });
  watch.Start(10);
  wxWeakRef<wxFrame> frame = OpenMainWindow(app);
  ASSERT_TRUE(frame);
  const Text page = Utf8ToAnsiText(dir) + "/lyb.html";
  EXPECT_TRUE(
      PumpUntil([&] { return app->window.Snapshot("Velmora留言系统超文本浏览框1").browserAddress == page; }));
  PumpUntil([&] { return app->workersRunning == 0; });
  PumpFor(300);
  watch.Stop();
  EXPECT_FALSE(boxShown);
  Bytes shown;
  ASSERT_TRUE(ReadWholeFile(dir + "/lyb.html", shown));
  EXPECT_EQ(Text(shown.begin(), shown.end()), StartFailurePage(Text(kPop3Failed)));
  EXPECT_FALSE(app->window.IsDisabled("Velmora留言系统按钮14"));  // "刷新" tries again
  frame->Close();
  PumpUntil([&] { return !frame; });
  ProgramExit(*app);
  SetCurrentEndpoints(saved);
}

// The width of the program's window as the X server has it, run with the display scale `scale`; 0 when it
// did not come up.
int ProgramWindowWidth(int scale, const std::string& endpoints) {
  const std::string dir = test::MakeTempDirectory();
  const pid_t child = fork();
  if (child == 0) {
    setenv("SARVOKE_ENDPOINTS", endpoints.c_str(), 1);
    setenv("GDK_SCALE", std::to_string(scale).c_str(), 1);
    execl(SARVOKE_WINDOW_PROGRAM, SARVOKE_WINDOW_PROGRAM, "--run-dir", dir.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string command =
      "xdotool getwindowgeometry --shell \"$(" SARVOKE_SOURCE_DIR "/tests/gui/wait-for-window Sarvoke 30)\" "
      "2>/dev/null | sed -n 's/^WIDTH=//p' | head -1";
  int width = 0;
  if (FILE* out = popen(command.c_str(), "r")) {
    if (std::fscanf(out, "%d", &width) != 1) width = 0;
    pclose(out);
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return width;
}

// At 200 % the display shows the same window twice as large: GTK scales what the window lays out in its
// own pixels.
TEST(WindowProgram, AtTwiceTheDisplayScaleTheWindowIsTwiceAsWide) {
  RefusingPort nobody;
  const std::string dir = test::MakeTempDirectory();
  std::ofstream(dir + "/endpoints.ini")
      << "[endpoints]\nSearchEngineHost=" << nobody.Host() << "\nPublisherHost=" << nobody.Host()
      << "\nMailPop3Host=" << nobody.Host() << "\nStaticContentHost=" << nobody.Host() << "\n";
  const int single = ProgramWindowWidth(1, dir + "/endpoints.ini");
  const int twice = ProgramWindowWidth(2, dir + "/endpoints.ini");
  ASSERT_GT(single, 0);
  EXPECT_NEAR(twice, 2 * single, 4);
}

}  // namespace
}  // namespace sarvoke
