// A search through the window against the lab: a word typed into 编辑框1 and Enter fill the result list.
// Needs the lab (sarvoke-lab) and the search's handlers bound by BindEvents; it skips without them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/webview.h>
#include <wx/wx.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "../lab/aria2_daemon.h"
#include "app/app.h"
#include "app/settings.h"
#include "gui/main_frame.h"
#include "gui/wx_text.h"
#include "gui_test_support.h"
#include "net/endpoints.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/url_opener.h"
#include "share/aria2_download.h"
#include "share/direct_link.h"
#include "text/code_page.h"

// Last: Xlib's macros (None, Status, Bool) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace sarvoke {
namespace {

using test::PumpFor;
using test::PumpUntil;
using test::U8;

// The lab as a process of its own, with the program's endpoints pointed at it; stopped when it goes.
struct LabProcess {
  pid_t pid = -1;
  bool ready = false;
  // With `board`, the lab's mailbox too, seeded with that board file.
  explicit LabProcess(const std::string& dir, const std::string& board = "") {
    const std::string endpoints = dir + "/endpoints.ini";
    pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
      if (board.empty()) {
        execl(SARVOKE_LAB_PROGRAM, SARVOKE_LAB_PROGRAM, "--endpoints-out", endpoints.c_str(),
              static_cast<char*>(nullptr));
      } else {
        execl(SARVOKE_LAB_PROGRAM, SARVOKE_LAB_PROGRAM, "--board", board.c_str(), "--endpoints-out",
              endpoints.c_str(), static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    if (!PumpUntil([&] { return FileExists(endpoints); }, 20000)) return;
    PumpFor(100);  // the file is written whole, but give its writer the moment to close it
    SetCurrentEndpoints(LoadEndpointsFile(endpoints, &ready));
  }
  ~LabProcess() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

// Whether the window came on the screen.
bool Shown(const wxWeakRef<wxFrame>& frame) {
  return PumpUntil([&] { return frame && frame->IsShownOnScreen(); });
}

// Closes the window, waits until it is gone and releases the state.
void CloseWindow(wxWeakRef<wxFrame>& frame, App& app) {
  if (frame) frame->Close();
  PumpUntil([&] { return !frame; });
  ProgramExit(app);
}

// Clicks into 编辑框1, types the word and presses Enter; true when rows came.
bool TypeSearch(wxComboBox* edit, wxListCtrl* list, const char* word) {
  wxUIActionSimulator sim;
  sim.MouseMove(edit->ClientToScreen(wxPoint(10, edit->GetClientSize().y / 2)));
  PumpFor(50);
  sim.MouseClick();
  edit->SetFocus();
  PumpFor(100);
  sim.Text(word);
  sim.Char(WXK_RETURN);
  if (!PumpUntil([&] { return list->GetItemCount() > 0; }, 30000)) return false;
  PumpFor(300);  // the last cells
  return true;
}

TEST(WindowSearch, AWordTypedIntoTheSearchBoxAndEnterFillTheResultList) {
  const std::string dir = test::MakeTempDirectory();
  LabProcess lab(dir);
  ASSERT_TRUE(lab.ready) << "the lab did not start";

  auto app = CreateApp(dir);

  app->workersAtStart = false;  // no mailbox here
  if (!app->window.IsBound("编辑框1", Event::KeyPressed))
    GTEST_SKIP() << "the search's handlers are not bound yet";
  wxWeakRef<wxFrame> frame = OpenMainWindow(app);
  ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
  PumpFor(200);

  auto* edit = dynamic_cast<wxComboBox*>(ControlWidget(frame, "编辑框1"));
  auto* list = dynamic_cast<wxListCtrl*>(ControlWidget(frame, "超级列表框1"));
  ASSERT_TRUE(edit && list);
  ASSERT_TRUE(TypeSearch(edit, list, "setup")) << "no rows";

  EXPECT_EQ(app->window.GetText("编辑框1"), "setup");
  const auto rows = app->window.Rows("超级列表框1");
  ASSERT_EQ(list->GetItemCount(), static_cast<int>(rows.size()));
  bool sawSetup = false;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(list->GetItemText(r, c), ToWx(rows[r][c]));
    sawSetup = sawSetup || list->GetItemText(r, 0).Contains("setup");
  }
  EXPECT_TRUE(sawSetup);
  EXPECT_FALSE(test::SaveScreenshot("window-search.png").empty());

  CloseWindow(frame, *app);
}

// A click on a column's header sorts the list by it, a second click the other way; the rows and their
// records go together.
TEST(WindowSearch, AHeaderClickSortsTheList) {
  const std::string dir = test::MakeTempDirectory();
  LabProcess lab(dir);
  ASSERT_TRUE(lab.ready) << "the lab did not start";
  auto app = CreateApp(dir);
  app->workersAtStart = false;  // no mailbox here
  wxWeakRef<wxFrame> frame = OpenMainWindow(app);
  ASSERT_TRUE(Shown(frame));
  PumpFor(200);
  auto* edit = dynamic_cast<wxComboBox*>(ControlWidget(frame, "编辑框1"));
  auto* list = dynamic_cast<wxListCtrl*>(ControlWidget(frame, "超级列表框1"));
  ASSERT_TRUE(edit && list);
  ASSERT_TRUE(TypeSearch(edit, list, "mp3")) << "no rows";
  auto counts = [&] {
    std::vector<long> out;
    for (const SearchHit& h : app->search.hits) out.push_back(std::atol(h.downloadCount.c_str()));
    return out;
  };
  for (const bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "the second click" : "the first click");
    // The header of 下载次数, the fifth column, as the list reports a click on it (a simulated mouse click
    // does not reach the generic list's header window under Xvfb).
    wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
    click.SetEventObject(list);
    click.m_col = 4;
    list->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(PumpUntil(
        [&] { return app->search.sortColumn == 4 && app->search.sortDescending == descending; }, 5000));
    PumpFor(200);
    std::vector<long> want = counts();
    std::stable_sort(want.begin(), want.end(), [&](long a, long b) { return descending ? a > b : a < b; });
    EXPECT_EQ(counts(), want);
    for (int r = 0; r < list->GetItemCount(); ++r)
      EXPECT_EQ(list->GetItemText(r, 0), ToWx(app->search.hits[r].fileName)) << "row " << r;
  }
  CloseWindow(frame, *app);
}

// A double-click on a row hands its direct link over, a double-click below the rows nothing; the pop-up
// menu's last item lists the sharer's other shares in place of the hits.
TEST(WindowSearch, ADoubleClickDownloadsAndTheMenuListsTheSharersShares) {
  const std::string dir = test::MakeTempDirectory();
  LabProcess lab(dir);
  ASSERT_TRUE(lab.ready) << "the lab did not start";
  std::vector<std::string> handedOver;
  SetUrlHandler([&](const std::string& utf8) {
    handedOver.push_back(utf8);
    return true;
  });
  auto app = CreateApp(dir);
  app->workersAtStart = false;  // no mailbox here
  wxWeakRef<wxFrame> frame = OpenMainWindow(app);
  ASSERT_TRUE(Shown(frame));
  PumpFor(200);
  auto* edit = dynamic_cast<wxComboBox*>(ControlWidget(frame, "编辑框1"));
  auto* list = dynamic_cast<wxListCtrl*>(ControlWidget(frame, "超级列表框1"));
  ASSERT_TRUE(edit && list);
  ASSERT_TRUE(TypeSearch(edit, list, "mp3")) << "no rows";

  wxUIActionSimulator sim;
  wxRect row;
  ASSERT_TRUE(list->GetItemRect(1, row));
  sim.MouseMove(list->ClientToScreen(row.GetPosition() + wxPoint(40, row.height / 2)));
  PumpFor(50);
  sim.MouseDblClick();
  ASSERT_TRUE(PumpUntil([&] { return !handedOver.empty(); }, 30000));
  EXPECT_EQ(handedOver.size(), 1u);
  EXPECT_NE(handedOver[0].find("/file/1011?"), std::string::npos) << handedOver[0];

  // Below the last row, with row 1 still selected: nothing.
  sim.MouseMove(list->ClientToScreen(wxPoint(200, list->GetClientSize().y - 20)));
  PumpFor(50);
  sim.MouseDblClick();
  PumpFor(1000);
  EXPECT_EQ(handedOver.size(), 1u);

  // Right click on row 0, then the menu's sixth item (separators are not stepped on).
  ASSERT_TRUE(list->GetItemRect(0, row));
  sim.MouseMove(list->ClientToScreen(row.GetPosition() + wxPoint(40, row.height / 2)));
  PumpFor(50);
  sim.MouseClick();
  PumpFor(100);
  std::thread menuKeys([] {
    std::system("sleep 0.8; for i in 1 2 3 4 5 6; do xdotool key Down; sleep 0.1; done; xdotool key Return");
  });
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  const bool listed = PumpUntil(
      [&] {
        return app->search.listMode == ListMode::UserShares && list->GetItemText(0, 1).empty() &&
               list->GetItemCount() == 3;
      },
      30000);
  menuKeys.join();
  ASSERT_TRUE(listed);
  PumpFor(300);
  EXPECT_EQ(list->GetItemText(0, 0), test::U8(u8"周杰伦 - 青花瓷.mp3"));
  EXPECT_EQ(list->GetItemText(0, 2), test::U8(u8"音乐之声"));
  EXPECT_EQ(list->GetItemText(0, 3), "2013/01/20 18/40/00");
  EXPECT_FALSE(test::SaveScreenshot("window-shares.png").empty());

  CloseWindow(frame, *app);
  SetUrlHandler(nullptr);
}

// Opens the window with its workers on the "建议反馈" tab, the board's files in `dir`.
void OpenOnBoardTab(const std::shared_ptr<App>& app, const std::string& dir, wxWeakRef<wxFrame>& frame) {
  app->boardFolder = dir + "/";
  frame = OpenMainWindow(app);
  ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
  app->window.SetSelected("高级选择夹1", 1);
}

// The "建议反馈" tab shows the board that the lab's mailbox holds, refreshed when the window opens.
TEST(WindowSearch, TheBoardTabShowsTheMailboxsBoard) {
  const std::string dir = test::MakeTempDirectory();
  LabProcess lab(dir, SARVOKE_SOURCE_DIR "/lab/board.txt");
  ASSERT_TRUE(lab.ready) << "the lab did not start";
  auto app = CreateApp(dir);
  wxWeakRef<wxFrame> frame;
  ASSERT_NO_FATAL_FAILURE(OpenOnBoardTab(app, dir, frame));
  ASSERT_TRUE(PumpUntil([&] { return ControlWidget(frame, "Velmora留言系统超文本浏览框1") != nullptr; }));
  auto* web = dynamic_cast<wxWebView*>(ControlWidget(frame, "Velmora留言系统超文本浏览框1"));
  ASSERT_TRUE(web) << "no web view on this machine";
  // The refresh wrote page 1 of the newest mail and pointed the view at it.
  ASSERT_TRUE(PumpUntil([&] { return web->GetCurrentURL().EndsWith("/lyb.html") && !web->IsBusy(); }, 20000))
      << web->GetCurrentURL().utf8_string();
  EXPECT_EQ(app->board.entries.size(), 12u);
  EXPECT_EQ(app->board.pages.size(), 3u);
  EXPECT_EQ(app->window.GetText("Velmora留言系统标签21"), "当前第1页");
  EXPECT_TRUE(app->window.IsDisabled("Velmora留言系统按钮15"));
  EXPECT_FALSE(app->window.IsDisabled("Velmora留言系统按钮16"));
  PumpFor(1500);  // the view paints after it has loaded
  EXPECT_FALSE(test::SaveScreenshot("window-board-lab.png").empty());

  // The ticker came up at the same time: the publisher's first post, moving left.
  wxWindow* headline = ControlWidget(frame, "滚动条");
  ASSERT_TRUE(headline);
  ASSERT_TRUE(PumpUntil([&] { return app->window.TimerPeriod("广告时钟") == 20; }, 20000))
      << AnsiToUtf8(app->window.GetText("滚动条"));
  EXPECT_EQ(app->window.GetText("滚动条"), "Sarvoke工具v2.1版发布 点击：1523 评论：12");
  const int x = LabelTextRect(headline).x;
  PumpFor(500);
  EXPECT_LT(LabelTextRect(headline).x, x - 5);
  CloseWindow(frame, *app);
}

// A QQ account logged in on this desktop: the board tab offers its number instead of the nickname box
// and shows its avatar; "不使用QQ登录" brings the nickname box back.
TEST(WindowSearch, TheBoardTabOffersTheQqAccountOfThisDesktop) {
  Display* x = XOpenDisplay(nullptr);
  ASSERT_TRUE(x);
  const Window qqWindow = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 30, 30, 0, 0, 0);
  XClassHint hint{const_cast<char*>("qq"), const_cast<char*>("5B3838F5-0C81-46D9-A4C0-6EA28CA3E942")};
  XSetClassHint(x, qqWindow, &hint);
  XStoreName(x, qqWindow, "QQ2013 10001");
  XSync(x, False);

  const std::string dir = test::MakeTempDirectory();
  LabProcess lab(dir, SARVOKE_SOURCE_DIR "/lab/board.txt");
  ASSERT_TRUE(lab.ready) << "the lab did not start";
  auto app = CreateApp(dir);
  wxWeakRef<wxFrame> frame;
  ASSERT_NO_FATAL_FAILURE(OpenOnBoardTab(app, dir, frame));
  ASSERT_TRUE(PumpUntil([&] { return ControlWidget(frame, "Velmora留言系统图片框1") != nullptr; }));
  auto* choice = dynamic_cast<wxChoice*>(ControlWidget(frame, "Velmora留言系统组合框1"));
  auto* avatar = dynamic_cast<wxStaticBitmap*>(ControlWidget(frame, "Velmora留言系统图片框1"));
  wxWindow* nickname = ControlWidget(frame, "Velmora留言系统编辑框14");
  ASSERT_TRUE(choice && avatar && nickname);
  ASSERT_TRUE(PumpUntil([&] { return avatar->GetBitmap().IsOk(); }, 20000))
      << "no avatar shown; the model has " << app->window.Snapshot("Velmora留言系统图片框1").picture.size()
      << " bytes";
  EXPECT_EQ(avatar->GetBitmap().GetWidth(), 30);
  EXPECT_TRUE(choice->IsShown());
  EXPECT_FALSE(nickname->IsShown());
  ASSERT_EQ(choice->GetCount(), 2u);
  EXPECT_EQ(choice->GetString(1), "10001");
  EXPECT_EQ(choice->GetSelection(), 1);
  EXPECT_TRUE(app->board.qqMode);
  PumpFor(500);
  EXPECT_FALSE(test::SaveScreenshot("window-board-qq.png").empty());

  choice->SetSelection(0);
  wxCommandEvent picked(wxEVT_CHOICE, choice->GetId());
  picked.SetInt(0);
  picked.SetEventObject(choice);
  choice->GetEventHandler()->ProcessEvent(picked);
  ASSERT_TRUE(PumpUntil([&] { return nickname->IsShown(); }));
  EXPECT_FALSE(choice->IsShown());
  EXPECT_FALSE(avatar->IsShown());
  EXPECT_FALSE(app->board.qqMode);
  CloseWindow(frame, *app);
  XDestroyWindow(x, qqWindow);
  XCloseDisplay(x);
}

// What the window adds to the original list: the filter row narrows it, several rows are selected with
// Ctrl+A and Ctrl-clicks, and the search box offers the words searched for before.
TEST(WindowSearch, TheFilterRowSeveralSelectedRowsAndTheWordsSearchedBefore) {
  const std::string dir = test::MakeTempDirectory();
  LabProcess lab(dir);
  ASSERT_TRUE(lab.ready) << "the lab did not start";
  auto app = CreateApp(dir);
  app->workersAtStart = false;  // no mailbox here
  wxWeakRef<wxFrame> frame = OpenMainWindow(app);
  ASSERT_TRUE(Shown(frame));
  PumpFor(200);
  auto* edit = dynamic_cast<wxComboBox*>(ControlWidget(frame, "编辑框1"));
  auto* list = dynamic_cast<wxListCtrl*>(ControlWidget(frame, "超级列表框1"));
  auto* kinds = dynamic_cast<wxChoice*>(ControlWidget(frame, "组合框2"));
  ASSERT_TRUE(edit && list && kinds);
  // The simulated keyboard types no Chinese: the word is put into the box as an input method would.
  edit->SetFocus();
  edit->SetValue(U8(u8"学习资料分享"));
  PumpFor(100);
  wxUIActionSimulator().Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 5; }, 30000)) << list->GetItemCount();

  // The kind chosen as a user does: the list shows the one archive, and row 0 is its record.
  auto choose = [&](int index) {
    kinds->SetSelection(index);
    wxCommandEvent chosen(wxEVT_CHOICE, kinds->GetId());
    chosen.SetEventObject(kinds);
    chosen.SetInt(index);
    kinds->GetEventHandler()->ProcessEvent(chosen);
  };
  choose(4);
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1; }, 5000));
  EXPECT_EQ(list->GetItemText(0, 0), U8(u8"考研英语真题 2000-2013.rar"));
  EXPECT_NE(ShareUrlOfRow(*app, 0).find("shareid=1019"), Text::npos);
  choose(0);
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 5; }, 5000));

  // Ctrl+A selects every row; a click and a Ctrl-click select two, the last one clicked the focused.
  wxUIActionSimulator sim;
  auto rowCentre = [&](int row) {
    wxRect r;
    list->GetItemRect(row, r);
    return list->ClientToScreen(wxPoint(r.x + 40, r.y + r.height / 2));
  };
  sim.MouseMove(rowCentre(0));
  PumpFor(50);
  sim.MouseClick();
  PumpFor(100);
  sim.Char('a', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return app->window.SelectedRows("超级列表框1").size() == 5; }, 5000));
  sim.MouseMove(rowCentre(1));
  PumpFor(50);
  sim.MouseClick();
  PumpFor(100);
  sim.MouseMove(rowCentre(3));
  PumpFor(50);
  sim.KeyDown(WXK_CONTROL);
  sim.MouseClick();
  sim.KeyUp(WXK_CONTROL);
  ASSERT_TRUE(PumpUntil(
      [&] {
        return app->window.SelectedRows("超级列表框1") == std::vector<int>{1, 3};
      },
      5000));
  EXPECT_EQ(app->window.GetSelected("超级列表框1"), 3);

  // The word searched for is offered under the box, with the item that clears the list.
  ASSERT_EQ(edit->GetCount(), 2u);
  EXPECT_EQ(edit->GetString(0), U8(u8"学习资料分享"));
  EXPECT_EQ(edit->GetString(1), U8(u8"清除搜索记录"));
  edit->ChangeValue("other");
  edit->SetSelection(0);
  wxCommandEvent picked(wxEVT_COMBOBOX, edit->GetId());
  picked.SetEventObject(edit);
  picked.SetInt(0);
  edit->GetEventHandler()->ProcessEvent(picked);
  EXPECT_TRUE(PumpUntil([&] { return app->window.GetText("编辑框1") == "学习资料分享"; }, 5000));
  EXPECT_EQ(edit->GetValue(), U8(u8"学习资料分享"));
  CloseWindow(frame, *app);
}

// The page 下载任务 against a real aria2 daemon: a download of the lab's slow file shows with its bar
// and state while the page is shown, and the page's 暂停 button, clicked, pauses it.
TEST(WindowSearch, TheDownloadsPageFollowsADownloadAndPausesIt) {
  const std::string dir = test::MakeTempDirectory();
  LabProcess lab(dir);
  ASSERT_TRUE(lab.ready) << "the lab did not start";
  test::Aria2Daemon aria2(dir, "window-token");
  ASSERT_TRUE(aria2.ready) << aria2.problem;
  ASSERT_TRUE(WriteIniValue(SettingsFilePath(dir), kAria2Section, kAria2KeyAddress, aria2.RpcAddress()));
  ASSERT_TRUE(WriteIniValue(SettingsFilePath(dir), kAria2Section, kAria2KeySecret, "window-token"));
  const Aria2Outcome handed = HandToAria2(
      dir, LoadAria2Endpoint(dir), "http://" + CurrentEndpoints().shareSiteDomain + "/lab/slow-file/w.bin",
      "http://" + CurrentEndpoints().shareSiteDomain + "/share/link?shareid=1010&uk=2004", "w.bin");
  ASSERT_TRUE(handed.accepted) << AnsiToUtf8(handed.message);

  auto app = CreateApp(dir);
  app->workersAtStart = false;  // no mailbox here
  wxWeakRef<wxFrame> frame = OpenMainWindow(app);
  ASSERT_TRUE(Shown(frame));
  auto* tabs = dynamic_cast<wxNotebook*>(ControlWidget(frame, "高级选择夹1"));
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->GetPageCount(), 5u);
  EXPECT_EQ(tabs->GetPageText(4), U8(u8"下载任务"));
  tabs->SetSelection(4);
  ASSERT_TRUE(PumpUntil([&] { return ControlWidget(frame, "超级列表框2") != nullptr; }, 5000));
  auto* list = dynamic_cast<wxListCtrl*>(ControlWidget(frame, "超级列表框2"));
  auto* pause = dynamic_cast<wxButton*>(ControlWidget(frame, "按钮8"));
  ASSERT_TRUE(list && pause);
  // Refreshed on the page's timer: the row comes, then its bar fills a little while it runs.
  ASSERT_TRUE(PumpUntil(
      [&] { return list->GetItemCount() == 1 && list->GetItemText(0, 5) == U8(u8"下载中"); }, 20000));
  EXPECT_EQ(list->GetItemText(0, 0), "w.bin");
  const wxString bar = list->GetItemText(0, 2);
  EXPECT_TRUE(PumpUntil([&] { return list->GetItemText(0, 2) != bar; }, 20000)) << "the bar does not move";

  list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  ASSERT_TRUE(PumpUntil([&] { return app->window.GetSelected("超级列表框2") == 0; }, 5000));
  wxUIActionSimulator sim;
  sim.MouseMove(pause->ClientToScreen(wxPoint(pause->GetClientSize().x / 2, pause->GetClientSize().y / 2)));
  PumpFor(50);
  sim.MouseClick();
  EXPECT_TRUE(PumpUntil([&] { return list->GetItemText(0, 5) == U8(u8"已暂停"); }, 20000));
  EXPECT_FALSE(test::SaveScreenshot("window-downloads.png").empty());
  CloseWindow(frame, *app);
}

// The program itself (sarvoke-window), whose libcurl and GMime are loaded when first used: it reads the
// lab's board over POP3 and writes the board's page, and both are then in the process.
TEST(WindowSearch, TheProgramLoadsLibcurlAndGMimeWhenItFirstNeedsThemAndReadsTheBoard) {
  const std::string dir = test::MakeTempDirectory(), run = dir + "/run";
  LabProcess lab(dir, SARVOKE_SOURCE_DIR "/lab/board.txt");
  ASSERT_TRUE(lab.ready) << "the lab did not start";
  std::filesystem::create_directories(run);
  // The board's page goes to the user's private runtime folder: one of the test's own.
  const std::string runtime = dir + "/runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const pid_t child = fork();
  if (child == 0) {
    setenv("SARVOKE_ENDPOINTS", (dir + "/endpoints.ini").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    execl(SARVOKE_WINDOW_PROGRAM, SARVOKE_WINDOW_PROGRAM, "--run-dir", run.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  auto boardShown = [&] {
    Bytes page;
    return ReadWholeFile(runtime + "/sarvoke/lyb.html", page) &&
           Text(page.begin(), page.end()).find("今天又来看看有没有新留言") != Text::npos;
  };
  const bool shown = PumpUntil(boardShown, 30000);
  std::ifstream maps("/proc/" + std::to_string(child) + "/maps");
  const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(shown) << "the board was not read";
  EXPECT_NE(mapped.find("libcurl"), std::string::npos);
  EXPECT_NE(mapped.find("libgmime"), std::string::npos);
}

}  // namespace
}  // namespace sarvoke
