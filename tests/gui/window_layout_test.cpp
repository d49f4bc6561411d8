// The window's size and letters: text as large as the desktop's own, with spaces that show; the design
// scaled with the font; a larger window's room going to the list and the board; and the window's place
// kept between runs.
#include "gui/window_layout.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include "app/app.h"
#include "app/settings.h"
#include "gui/main_frame.h"
#include "gui/wx_text.h"
#include "gui_test_support.h"
#include "platform/ini_file.h"

namespace sarvoke {
namespace {

using test::PumpFor;
using test::PumpUntil;
using test::U8;

// The main window of a run directory of its own (or the one given), every page built.
struct OpenWindow {
  std::string dir;
  std::shared_ptr<App> app;
  wxWeakRef<wxFrame> frame;

  explicit OpenWindow(std::string runDirectory = test::MakeTempDirectory()) : dir(std::move(runDirectory)) {
    app = CreateApp(dir);
    app->workersAtStart = false;  // no mailbox here
    frame = OpenMainWindow(app);
    PumpUntil([&] { return frame && frame->IsShownOnScreen() && ControlWidget(frame, "编辑框4"); });
    PumpFor(200);
  }
  ~OpenWindow() {
    Close();
    ProgramExit(*app);
  }
  void Close() {
    if (frame) frame->Close();
    PumpUntil([&] { return !frame; });
  }
  wxWindow* Widget(const char* name) { return ControlWidget(frame, name); }
  // Sets the client area's size and waits until the widgets follow.
  void Resize(const wxSize& client) {
    frame->SetClientSize(client);
    PumpUntil([&] { return frame->GetClientSize() == client; }, 3000);
    PumpFor(200);
  }
};

TEST(WindowLetters, EveryControlDrawsAtLeastTheDesktopsSizeAndLatinSpacesShow) {
  OpenWindow w;
  ASSERT_TRUE(w.frame);
  const int desktop = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize();
  const char* controls[] = {"标签1",        "编辑框1",     "按钮1",   "组合框1",
                            "超级列表框1",  "高级选择夹1", "编辑框3", "Velmora留言系统编辑框15",
                            "简单超文本框2"};
  for (const char* name : controls) {
    SCOPED_TRACE(name);
    wxWindow* widget = w.Widget(name);
    ASSERT_TRUE(widget);
    EXPECT_GE(widget->GetFont().GetPointSize(), desktop);
    EXPECT_EQ(widget->GetFont().GetPointSize(), w.frame->GetFont().GetPointSize());
  }
  // A file name of Latin words keeps its spaces in the list.
  wxWindow* list = w.Widget("超级列表框1");
  const int spaced = list->GetTextExtent(U8(u8"a+b=c [1] (副本).txt")).x;
  const int joined = list->GetTextExtent(U8(u8"a+b=c[1](副本).txt")).x;
  EXPECT_GE(spaced - joined, 2 * 3) << "each space at least 3 pixels wide";
  // A Chinese letter is as wide as the scaled design's 12 pixels.
  EXPECT_NEAR(list->GetTextExtent(U8(u8"中")).x, 12 * WindowScale(w.frame), 1.0);
}

// Where a control stands on its page (or in the window), as the model counts: relative to the tab control.
wxRect RectOf(OpenWindow& w, const char* name) {
  wxWindow* widget = w.Widget(name);
  wxWindow* tabs = w.Widget("高级选择夹1");
  if (!widget || !tabs) return wxRect();
  return wxRect(widget->GetScreenPosition() - tabs->GetScreenPosition(), widget->GetSize());
}

TEST(WindowSize, ALargerWindowGivesItsRoomToTheListAndTheBoardAndRowsKeepTheirOrder) {
  OpenWindow w;
  ASSERT_TRUE(w.frame);
  const wxSize least = w.frame->GetClientSize();
  auto* tabs = dynamic_cast<wxNotebook*>(w.Widget("高级选择夹1"));
  ASSERT_TRUE(tabs);
  struct Case {
    const char* label;
    int page;
    const char* grows;      // takes all the extra room
    const char* row[3];     // a row below it, left to right: moves down, keeps its spacing
    const char* topRow[2];  // a row above it: stays
  } cases[] = {
      {"the result list", 0, "超级列表框1", {"按钮4", "按钮5", "按钮2"}, {"标签1", "编辑框1"}},
      {"the board",
       1,
       "Velmora留言系统超文本浏览框1",
       {"Velmora留言系统按钮14", "Velmora留言系统按钮15", "Velmora留言系统按钮13"},
       {nullptr, nullptr}},
      {"the help text", 2, "编辑框3", {nullptr, nullptr, nullptr}, {nullptr, nullptr}},
  };
  const wxSize extra(220, 160);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    tabs->SetSelection(c.page);
    w.Resize(least);
    const wxRect grows = RectOf(w, c.grows);
    std::vector<wxRect> row, top;
    for (const char* name : c.row) row.push_back(name ? RectOf(w, name) : wxRect());
    for (const char* name : c.topRow) top.push_back(name ? RectOf(w, name) : wxRect());

    w.Resize(least + extra);
    EXPECT_EQ(RectOf(w, c.grows).GetSize(), grows.GetSize() + extra);
    EXPECT_EQ(RectOf(w, c.grows).GetPosition(), grows.GetPosition());
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!c.row[i]) continue;
      SCOPED_TRACE(c.row[i]);
      EXPECT_EQ(RectOf(w, c.row[i]), wxRect(row[i].GetPosition() + wxPoint(0, extra.y), row[i].GetSize()));
    }
    for (std::size_t i = 0; i < top.size(); ++i) {
      if (c.topRow[i]) EXPECT_EQ(RectOf(w, c.topRow[i]), top[i]) << c.topRow[i];
    }
  }
  // The file name column takes the list's extra width.
  auto* list = dynamic_cast<wxListCtrl*>(w.Widget("超级列表框1"));
  w.Resize(least);
  const int nameColumn = list->GetColumnWidth(0), sizeColumn = list->GetColumnWidth(1);
  w.Resize(least + extra);
  EXPECT_EQ(list->GetColumnWidth(0), nameColumn + extra.x);
  EXPECT_EQ(list->GetColumnWidth(1), sizeColumn);
  // The links keep to the window's lower right corner.
  wxWindow* links = w.Widget("简单超文本框2");
  const wxPoint fromCorner =
      wxPoint(w.frame->GetClientSize().x, w.frame->GetClientSize().y) -
      (links->GetScreenPosition() - w.frame->GetClientAreaOrigin() - w.frame->GetScreenPosition());
  w.Resize(least);
  EXPECT_EQ(wxPoint(w.frame->GetClientSize().x, w.frame->GetClientSize().y) -
                (links->GetScreenPosition() - w.frame->GetClientAreaOrigin() - w.frame->GetScreenPosition()),
            fromCorner);
  // Nothing less than the design at the window's font.
  w.frame->SetClientSize(least - wxSize(100, 100));
  PumpFor(200);
  EXPECT_GE(w.frame->GetClientSize().x, least.x);
  EXPECT_GE(w.frame->GetClientSize().y, least.y);
}

TEST(WindowSize, ThePlaceAndSizeAreKeptInASectionOfTheirOwnAndTheSettingsStay) {
  const std::string dir = test::MakeTempDirectory();
  wxRect placed;
  {
    OpenWindow w(dir);
    ASSERT_TRUE(w.frame);
    w.app->window.SetText("编辑框1", "围城");
    w.frame->SetSize(wxRect(wxPoint(90, 70), w.frame->GetSize() + wxSize(130, 90)));
    PumpFor(200);
    placed = w.frame->GetRect();
    w.Close();
  }
  const std::string path = SettingsFilePath(dir);
  EXPECT_EQ(ReadIniValue(path, "配置", "关键词"), "围城");
  EXPECT_EQ(ReadIniValue(path, "窗口", "宽"), std::to_string(placed.width));
  EXPECT_EQ(ReadIniValue(path, "窗口", "最大化"), "0");
  OpenWindow again(dir);
  ASSERT_TRUE(again.frame);
  EXPECT_EQ(again.frame->GetRect(), placed);
  EXPECT_EQ(again.app->window.GetText("编辑框1"), "围城");
}

// Maximizing is the window manager's: with one, the maximized window gives its room to the list, and the
// next start comes up maximized, with the place it had before kept for when it is restored.
TEST(WindowSize, AMaximizedWindowGrowsItsListAndStartsMaximizedAgain) {
  test::WindowManager manager;
  if (!manager.Running()) GTEST_SKIP() << "no window manager to maximize the window";
  const std::string dir = test::MakeTempDirectory();
  wxRect normal;
  {
    OpenWindow w(dir);
    ASSERT_TRUE(w.frame);
    PumpFor(300);
    normal = w.frame->GetRect();
    const wxSize list = w.Widget("超级列表框1")->GetSize();
    w.frame->Maximize();
    ASSERT_TRUE(PumpUntil([&] { return w.frame->IsMaximized(); }));
    EXPECT_TRUE(PumpUntil([&] {
      const wxSize now = w.Widget("超级列表框1")->GetSize();
      return now.x > list.x + 100 && now.y > list.y + 100;
    })) << "the list takes the screen's room";
    w.Close();
  }
  const std::string path = SettingsFilePath(dir);
  EXPECT_EQ(ReadIniValue(path, "窗口", "最大化"), "1");
  EXPECT_EQ(ReadIniValue(path, "窗口", "宽"), std::to_string(normal.width));
  OpenWindow again(dir);
  ASSERT_TRUE(again.frame);
  EXPECT_TRUE(PumpUntil([&] { return again.frame->IsMaximized(); }));
  again.frame->Maximize(false);
  EXPECT_TRUE(PumpUntil([&] {
    return !again.frame->IsMaximized() && again.frame->GetSize() == normal.GetSize();
  })) << "restored to "
      << again.frame->GetSize().x << "x" << again.frame->GetSize().y;
}

TEST(WindowSize, AStoredPlaceThatMakesNoSenseIsNotTaken) {
  struct Case {
    const char* label;
    const char* section;
  } cases[] = {
      {"a size of nothing", "[窗口]\r\n左=10\r\n上=10\r\n宽=0\r\n高=0\r\n"},
      {"words for numbers", "[窗口]\r\n左=a\r\n上=b\r\n宽=c\r\n高=d\r\n"},
      {"a size too small for the window", "[窗口]\r\n左=10\r\n上=10\r\n宽=50\r\n高=40\r\n"},
  };
  wxSize least;
  {
    OpenWindow w;
    ASSERT_TRUE(w.frame);
    least = w.frame->GetClientSize();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string dir = test::MakeTempDirectory();
    ASSERT_TRUE(WriteWholeFile(SettingsFilePath(dir), Text(c.section)));
    OpenWindow w(dir);
    ASSERT_TRUE(w.frame);
    EXPECT_GE(w.frame->GetClientSize().x, least.x);
    EXPECT_GE(w.frame->GetClientSize().y, least.y);
  }
}

}  // namespace
}  // namespace sarvoke
