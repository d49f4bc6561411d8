// Giving up a wait: Esc or the close button while a search or a download waits for a server that never
// answers. The wait ends, no failure box follows, Esc says "已取消" on the status line for a moment and
// the close button closes the window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <cstdlib>

#include "app/app.h"
#include "close_button.h"
#include "gui/main_frame.h"
#include "gui_test_support.h"
#include "net/endpoints.h"
#include "platform/http_client.h"

namespace sarvoke {
namespace {

using test::PumpFor;
using test::PumpUntil;
using test::U8;

// A loopback server that takes connections and never answers; its give-up times lie far beyond the test's
// own limit, so that only a cancelled wait ends.
struct NeverAnswering {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  std::string host;
  HttpTimeouts saved = CurrentHttpTimeouts();
  NeverAnswering() {
    SetHttpTimeouts({15000, 3600, 3600000});
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 16);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    host = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  }
  ~NeverAnswering() {
    close(fd);
    SetHttpTimeouts(saved);
  }
};

enum class Action { Search, Download };
enum class GiveUp { Esc, CloseButton };

TEST(WindowWaits, EscAndTheCloseButtonEndAStalledWaitWithoutAFailureBox) {
  struct Case {
    const char* label;
    Action action;
    GiveUp giveUp;
  } cases[] = {
      {"Esc during a search", Action::Search, GiveUp::Esc},
      {"Esc during a download", Action::Download, GiveUp::Esc},
      {"the close button during a search", Action::Search, GiveUp::CloseButton},
      {"the close button during a download", Action::Download, GiveUp::CloseButton},
  };
  test::WindowManager manager;  // where there is one: a window manager's close button is what people use
  NeverAnswering server;
  const Endpoints saved = CurrentEndpoints();
  Endpoints e = saved;
  e.searchEngineHost = server.host;
  e.shareSiteDomain = server.host;
  SetCurrentEndpoints(e);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto app = CreateApp(test::MakeTempDirectory());
    app->workersAtStart = false;  // no mailbox here
    wxWeakRef<wxFrame> frame = OpenMainWindow(app);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    PumpFor(200);
    const char* button = "按钮1";
    if (c.action == Action::Search) {
      app->window.SetText("编辑框1", "setup");
    } else {
      app->search.hits = {
          {"a.txt", "http://" + server.host + "/share/link?shareid=1&uk=2", "1K", "x", "", "0"}};
      const int row = app->window.AppendRow("超级列表框1");
      app->window.SetCell("超级列表框1", row, 0, "a.txt");
      app->window.SetSelected("超级列表框1", row);
      app->window.SetDisabled("按钮4", false);
      button = "按钮4";
    }
    wxWindow* status = ControlWidget(frame, kBusyStatusName);
    ASSERT_TRUE(status);
    wxWindow* widget = ControlWidget(frame, button);
    ASSERT_TRUE(widget);
    // The handler runs inside the loop that delivers the click, so the give-up comes from a timer, which
    // ticks while the handler waits.
    int boxes = 0;
    bool gaveUp = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (GtkWidget* box = test::VisibleMessageDialog()) {
        ++boxes;
        ADD_FAILURE() << "a box: " << test::MessageDialogText(box).utf8_string();
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
      }
      if (gaveUp || !frame || !status->IsShown() || !wxIsBusy()) return;
      gaveUp = true;
      if (c.giveUp == GiveUp::Esc) {
        EXPECT_EQ(std::system("xdotool key Escape"), 0);
      } else {
        test::SendCloseButton(frame->GetHandle());
      }
    });
    watch.Start(300);
    wxUIActionSimulator sim;
    sim.MouseMove(
        widget->ClientToScreen(wxPoint(widget->GetClientSize().x / 2, widget->GetClientSize().y / 2)));
    PumpFor(50);
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return gaveUp && !wxIsBusy(); }, 30000)) << "the wait ended";
    if (c.giveUp == GiveUp::Esc) {
      ASSERT_TRUE(frame);
      EXPECT_TRUE(status->IsShown());
      EXPECT_EQ(status->GetLabel(), U8(u8"已取消"));
      EXPECT_TRUE(PumpUntil([&] { return !status->IsShown(); })) << "the word goes again";
      EXPECT_TRUE(frame->IsShown());
      frame->Close();
    }
    EXPECT_TRUE(PumpUntil([&] { return !frame; })) << "the window closed";
    PumpFor(300);
    watch.Stop();
    EXPECT_EQ(boxes, 0);
    ProgramExit(*app);
  }
  SetCurrentEndpoints(saved);
}

}  // namespace
}  // namespace sarvoke
