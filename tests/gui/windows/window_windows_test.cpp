// The window as a Windows program: it comes up with its title and Chinese tabs in the desktop's Chinese
// face, a search typed into it lists the lab's hits, a double-click hands the row's download address to
// the system's handler (recorded here), and the board tab shows the lab's board. The tests run inside
// the toolkit's message loop, as the program's handlers do.
#include <gtest/gtest.h>
#include <windows.h>
#include <wx/evtloop.h>
#include <wx/fontenum.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/app.h"
#include "gui/html_fallback.h"
#include "gui/main_frame.h"
#include "gui/wx_text.h"
#include "net/endpoints.h"
#include "platform/url_opener.h"
#include "support/test_folders.h"
#include "tests_in_loop.h"

namespace sarvoke {
namespace {

// Runs the message loop until `done` holds or `ms` passed; whether it holds.
bool PumpUntil(const std::function<bool()>& done, int ms = 20000) {
  if (done()) return true;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
  wxGUIEventLoop loop;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (done() || GetTickCount64() > deadline) loop.Exit();
  });
  timer.Start(5);
  loop.Run();
  return done();
}
void PumpFor(int ms) {
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(ms);
  PumpUntil([&] { return GetTickCount64() >= until; }, ms + 1000);
}

class WindowsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* endpoints = std::getenv("SARVOKE_LAB_ENDPOINTS");
    if (!endpoints) GTEST_SKIP() << "no native lab: run through tests/windows/with_native_mail_lab";
    bool ok = false;
    SetCurrentEndpoints(LoadEndpointsFile(endpoints, &ok));
    ASSERT_TRUE(ok) << endpoints;
    dir = MakeTestFolder("sarvoke-window");
    app = CreateApp(dir);
    app->boardFolder = dir + "/";
    SetUrlHandler([this](const std::string& utf8) {
      handedOver.push_back(utf8);
      return true;
    });
    frame = OpenMainWindow(app);
    ASSERT_TRUE(PumpUntil([&] { return frame && frame->IsShownOnScreen(); }));
    PumpFor(300);
  }
  void TearDown() override {
    SetUrlHandler({});
    if (frame) {
      frame->Close();
      PumpUntil([&] { return !frame; });
    }
    if (app) ProgramExit(*app);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  template <typename T>
  T* Widget(const char* name) {
    return dynamic_cast<T*>(ControlWidget(frame, name));
  }

  std::string dir;
  std::shared_ptr<App> app;
  wxWeakRef<wxFrame> frame;
  std::vector<std::string> handedOver;
};

TEST_F(WindowsWindow, ComesUpTitledWithChineseTabsInAChineseFace) {
  EXPECT_EQ(frame->GetTitle(), ToWx("Sarvoke工具v2.1"));
  auto* tabs = Widget<wxNotebook>("高级选择夹1");
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->GetPageCount(), 5u);
  EXPECT_EQ(tabs->GetPageText(0), ToWx("文件搜索"));
  EXPECT_EQ(tabs->GetPageText(1), ToWx("建议反馈"));
  EXPECT_EQ(tabs->GetPageText(4), ToWx("下载任务"));
  // The search box draws in the system's Chinese UI face where it has one (Wine has none of them; it
  // links the GUI font to a Chinese face of its own).
  auto* edit = Widget<wxComboBox>("编辑框1");
  ASSERT_TRUE(edit);
  wxString want = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName();
  for (const char* face : {"Microsoft YaHei UI", "Microsoft YaHei", "SimSun"}) {
    if (wxFontEnumerator::IsValidFacename(face)) {
      want = face;
      break;
    }
  }
  EXPECT_EQ(edit->GetFont().GetFaceName(), want);
}

TEST_F(WindowsWindow, ATypedSearchListsTheHitsAndADoubleClickHandsTheLinkOver) {
  auto* edit = Widget<wxComboBox>("编辑框1");
  auto* list = Widget<wxListCtrl>("超级列表框1");
  ASSERT_TRUE(edit && list);
  wxUIActionSimulator sim;
  edit->SetFocus();
  PumpFor(100);
  sim.Text("setup");
  PumpFor(200);
  EXPECT_EQ(edit->GetValue(), "setup");
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() > 0; }, 30000)) << "no rows";
  PumpFor(300);
  const auto rows = app->window.Rows("超级列表框1");
  ASSERT_EQ(list->GetItemCount(), static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(list->GetItemText(r, c), ToWx(rows[r][c]));
  EXPECT_TRUE(list->GetItemText(0, 0).Contains("setup"));

  // A double-click on the first row: its direct download address goes to the system's handler.
  wxRect cell;
  ASSERT_TRUE(list->GetItemRect(0, cell));
  sim.MouseMove(list->ClientToScreen(cell.GetPosition() + wxPoint(20, cell.height / 2)));
  PumpFor(100);
  sim.MouseDblClick();
  ASSERT_TRUE(PumpUntil([&] { return !handedOver.empty(); }, 20000)) << "nothing handed over";
  const std::string& link = handedOver.front();
  EXPECT_NE(link.find("/file/"), std::string::npos) << link;
}

TEST_F(WindowsWindow, TheBoardTabShowsTheLabsBoard) {
  auto* tabs = Widget<wxNotebook>("高级选择夹1");
  ASSERT_TRUE(tabs);
  tabs->SetSelection(1);
  // The board is read at start; its page file is then shown by the browser box.
  ASSERT_TRUE(PumpUntil([&] { return app->board.entries.size() == 12; }, 30000));
  wxWindow* browser = ControlWidget(frame, "Velmora留言系统超文本浏览框1");
  ASSERT_TRUE(browser);
  // Wine without its Gecko engine has no web view: the HTML window shows the page, with the stylesheet's
  // look and the pin icon fetched from the lab.
  HtmlFallback* fallback = HtmlFallback::Of(browser);
  if (!fallback) GTEST_SKIP() << "a web view shows the board here";
  auto* html = dynamic_cast<wxHtmlWindow*>(browser);
  ASSERT_TRUE(html);
  ASSERT_TRUE(PumpUntil([&] { return html->ToText().Contains(ToWx("今天又来看看有没有新留言")); }))
      << html->ToText().utf8_string();
  EXPECT_TRUE(PumpUntil([&] {
    return fallback->ShownPage().find("<img src=\"memory:") != std::string::npos;
  })) << "the pin icon did not come";
  EXPECT_EQ(fallback->ShownPage().find("<li "), std::string::npos);
  EXPECT_EQ(app->window.GetText("Velmora留言系统标签21"), "当前第1页");
  if (const char* shot = std::getenv("SARVOKE_SCREENSHOT_PAUSE")) PumpFor(std::atoi(shot));
}

}  // namespace
}  // namespace sarvoke

int main(int argc, char** argv) { return sarvoke::test::RunTestsInsideTheLoop(argc, argv); }
