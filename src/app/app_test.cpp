/*
 * Tests for the program-wide state's start and exit, the settings file, the INI reader and writer,
 * and the window model with its fixed controls. Most tests build state with CreateApp on a fresh
 * folder and switch off workersAtStart, so no worker threads start. They then fire the main
 * window's Created and Destroying events, which load and save the settings. Other tests call
 * LoadSettings and SaveSettings on a bare WindowModel and read the file back. Headless views
 * record the menus and message boxes shown, and ProgramExit detaches the view.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "app/main_window.h"
#include "app/settings.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/test_folders.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

// A run directory of the test's own, removed at the end.
struct RunDirectory {
  std::string path;
  // Each instance makes its own folder, so tests never share a settings file; the destructor
  // removes the folder even when an ASSERT ends the test early.
  RunDirectory() { path = MakeTestFolder("sarvoke-app"); }
  ~RunDirectory() { std::filesystem::remove_all(path); }
  std::string Settings() const { return SettingsFilePath(path); }
};

// With no settings file, Created leaves the keyword box empty and the blocked words at the
// default, and selects page-size index 3, whose item is "100"; buttons 2 to 7 start disabled and
// button 1 enabled.
TEST(Startup, FirstStartWithoutSettingsFile) {
  RunDirectory dir;
  auto app = CreateApp(dir.path);
  app->workersAtStart = false;  // no mailbox here
  EXPECT_EQ(app->search.page, 0);
  EXPECT_TRUE(app->search.hits.empty());
  EXPECT_EQ(app->search.listMode, ListMode::Hits);
  // Fire returns whether a handler is bound (unbound gives false, as the window model test shows),
  // so true here means CreateApp bound the event table.
  ASSERT_TRUE(app->window.Fire(Text(kMainWindow), Event::Created));
  WindowModel& w = app->window;
  EXPECT_EQ(w.GetText("编辑框1"), "");
  EXPECT_EQ(w.GetText("编辑框2"), kDefaultBlockedWords);
  EXPECT_EQ(w.GetSelected("组合框1"), 3);
  EXPECT_EQ(w.Items("组合框1")[3], "100");
  EXPECT_EQ(w.GetText("标签5"), "");
  for (const char* b : {"按钮2", "按钮3", "按钮4", "按钮5", "按钮6", "按钮7"}) {
    SCOPED_TRACE(b);
    EXPECT_TRUE(w.IsDisabled(b));
  }
  EXPECT_FALSE(w.IsDisabled("按钮1"));
  EXPECT_EQ(w.Look().number, 18);
  // Nothing of the skin is written beside the program.
  EXPECT_FALSE(FileExists(dir.path + "/SkinH_EL.dll"));
}

// Destroying saves even when no search ran, writing one section and then the three keys in this
// order with CR LF line ends.
TEST(Startup, ClosingWritesTheThreeKeysInOrderEvenWithoutASearch) {
  RunDirectory dir;
  auto app = CreateApp(dir.path);
  app->workersAtStart = false;  // no mailbox here
  app->window.Fire(Text(kMainWindow), Event::Created);
  app->window.Fire(Text(kMainWindow), Event::Destroying);
  Bytes file;
  ASSERT_TRUE(ReadWholeFile(dir.Settings(), file));
  // The blocked words end with a space, so they are written quoted to come back whole.
  EXPECT_EQ(TextFromBytes(file),
            "[配置]\r\n关键词=\r\n屏蔽词=\"" + Text(kDefaultBlockedWords) + "\"\r\n每页条数=3\r\n");
  // The file name on disk is UTF-8.
  EXPECT_TRUE(
      std::filesystem::exists(std::filesystem::u8path(dir.path + "/Sarvoke\xE9\x85\x8D\xE7\xBD\xAE.ini")));
}

// The inner block ends the first app before the second reads the same folder. The keyword's
// leading and trailing blanks and the blocked words' trailing space survive only because the
// writer quotes them; the reader trims unquoted blanks (see the next test).
TEST(Startup, SettingsRoundTripThroughARestart) {
  RunDirectory dir;
  {
    auto app = CreateApp(dir.path);
    app->workersAtStart = false;  // no mailbox here
    app->window.Fire(Text(kMainWindow), Event::Created);
    app->window.SetText("编辑框1", " 中文 word ");
    app->window.SetText("编辑框2", "abc def ");
    app->window.SetSelected("组合框1", 1);
    app->window.Fire(Text(kMainWindow), Event::Destroying);
  }
  auto app = CreateApp(dir.path);
  app->workersAtStart = false;  // no mailbox here
  app->window.Fire(Text(kMainWindow), Event::Created);
  EXPECT_EQ(app->window.GetText("编辑框1"), " 中文 word ");
  EXPECT_EQ(app->window.GetText("编辑框2"), "abc def ");
  EXPECT_EQ(app->window.GetSelected("组合框1"), 1);
}

// Each row writes the file by hand and reads it into a bare WindowModel. "2.9" gives index 2
// because the fraction is cut off, and "7" is past the list's items, so nothing is selected (-1).
// An empty value gives the default blocked words, and only one matching pair of quotes is removed.
TEST(Settings, ValuesAsTheReaderReturnsThem) {
  struct Row {
    const char* label;
    const char* blockedLine;  // the 屏蔽词 line as it stands in the file
    const char* sizeLine;     // the 每页条数 line
    Text wantBlocked;
    int wantIndex;
  } rows[] = {
      {"plain", "屏蔽词=a b", "每页条数=2", "a b", 2},
      {"blanks trimmed", "屏蔽词=  a b \t", "每页条数= 0 ", "a b", 0},
      {"double quotes", "屏蔽词=\" a \"", "每页条数=\"1\"", " a ", 1},
      {"single quotes", "屏蔽词='x'", "每页条数=3", "x", 3},
      {"only one quote pair removed", "屏蔽词=\"\"x\"\"", "每页条数=3", "\"x\"", 3},
      {"unmatched quotes stay", "屏蔽词=\"x'", "每页条数=3", "\"x'", 3},
      {"empty blocked words give the default", "屏蔽词=", "每页条数=", Text(kDefaultBlockedWords), 3},
      {"index out of range leaves no selection", "屏蔽词=a ", "每页条数=7", "a", -1},
      {"minus one leaves no selection", "屏蔽词=a", "每页条数=-1", "a", -1},
      {"no digits read as 0", "屏蔽词=a", "每页条数=abc", "a", 0},
      {"fraction cut off", "屏蔽词=a", "每页条数=2.9", "a", 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // A fresh folder per row, so no row reads the file of another.
    RunDirectory dir;
    WriteWholeFile(dir.Settings(),
                   "[配置]\r\n关键词=k\r\n" + Text(r.blockedLine) + "\r\n" + r.sizeLine + "\r\n");
    WindowModel w;
    LoadSettings(w, dir.path);
    EXPECT_EQ(w.GetText("编辑框1"), "k");
    EXPECT_EQ(w.GetText("编辑框2"), r.wantBlocked);
    EXPECT_EQ(w.GetSelected("组合框1"), r.wantIndex);
  }
}

// The CR and the LF in the keyword are each saved as a space ("a  每页条数=0"), so the page size read
// back stays 2 and is not set to 0 by the box's text.
TEST(Settings, ALineBreakInABoxCannotSetAnotherKey) {
  RunDirectory dir;
  WindowModel w;
  w.SetText("编辑框1", "a\r\n每页条数=0");
  w.SetText("编辑框2", "x ");
  w.SetSelected("组合框1", 2);
  SaveSettings(w, dir.path);
  WindowModel again;
  LoadSettings(again, dir.path);
  EXPECT_EQ(again.GetText("编辑框1"), "a  每页条数=0");
  EXPECT_EQ(again.GetSelected("组合框1"), 2);
}

// The first write creates the file. A write to "S"/"K" matches "s"/"k" without regard to case and
// replaces both the value and the key's spelling. A new key goes at the end of its section, and a
// new section at the end of the file.
TEST(IniFile, WritingCreatesAndReplaces) {
  RunDirectory dir;
  const std::string f = dir.path + "/x.ini";
  EXPECT_EQ(ReadIniValue(f, "s", "k"), "");
  ASSERT_TRUE(WriteIniValue(f, "s", "k", "1"));
  ASSERT_TRUE(WriteIniValue(f, "S", "K", "2"));  // names match without regard to case
  ASSERT_TRUE(WriteIniValue(f, "s", "j", "3"));
  ASSERT_TRUE(WriteIniValue(f, "t", "k", "4"));
  Bytes file;
  ReadWholeFile(f, file);
  EXPECT_EQ(TextFromBytes(file), "[s]\r\nK=2\r\nj=3\r\n[t]\r\nk=4\r\n");
  EXPECT_EQ(ReadIniValue(f, "t", "k"), "4");
  EXPECT_EQ(ReadIniValue(f, "s", "missing"), "");
  // A 20000-byte value is cut to kIniValueLimit bytes on reading; lines ending in LF alone are
  // read as well.
  WriteWholeFile(f, "[s]\nk=" + std::string(20000, 'v') + "\n");
  EXPECT_EQ(ReadIniValue(f, "s", "k").size(), kIniValueLimit);
}

// Checks the fixed layout: the list view's place and its five columns, the tab items, the
// right-click menu (each "" caption is a separator), and the help and notes texts by line count
// and ends.
TEST(MainWindow, ControlsMenuAndFixedTexts) {
  WindowModel w;
  EXPECT_EQ(w.Title(), "Sarvoke工具v2.1");
  const Control list = w.Snapshot("超级列表框1");
  EXPECT_EQ(list.kind, ControlKind::ListView);
  EXPECT_EQ(list.left, 8);
  EXPECT_EQ(list.top, 64);
  ASSERT_EQ(list.columns.size(), 5u);
  EXPECT_EQ(list.columns[0].header, "文件名");
  EXPECT_EQ(list.columns[0].width, 238);
  EXPECT_EQ(list.columns[4].header, "下载次数");
  EXPECT_EQ(w.Items("高级选择夹1"),
            (std::vector<Text>{"文件搜索", "建议反馈", "使用帮助", "更新详情", "下载任务"}));
  EXPECT_EQ(w.Items("Velmora留言系统组合框1"), std::vector<Text>{"不使用QQ登录"});
  const auto menu = w.Menu("右键");
  std::vector<Text> captions;
  for (const auto& m : menu) captions.push_back(m.caption);
  EXPECT_EQ(captions, (std::vector<Text>{"下载选中文件", "", "迅雷下载", "快车下载", "旋风下载", "",
                                         "浏览分享页", "搜索该用户分享的其他文件", "", "aria2下载",
                                         "复制下载地址", "复制分享页地址", "", "导出结果…"}));

  const Text help = w.GetText("编辑框3");
  const auto lines = TextSplit(help, "\r\n");
  ASSERT_EQ(lines.size(), 18u);  // 11 lines of text and 7 empty lines
  EXPECT_EQ(lines[0].substr(0, 10), "    Sarvok");
  EXPECT_EQ(lines[4], "    下载选中：下载选中的文件。");
  EXPECT_EQ(lines[5], "    迅雷下载：将下载地址转换为迅雷下载地址，并调用迅雷进行下载。");
  EXPECT_EQ(lines[8], "");
  EXPECT_NE(help.substr(help.size() - 2), "\r\n");
  EXPECT_EQ(TextRight(help, 10), "免责声明。");

  const auto notes = TextSplit(w.GetText("编辑框4"), "\r\n");
  ASSERT_EQ(notes.size(), 26u);  // heading, empty, note, 22 empty, closing
  EXPECT_EQ(notes[0], "Sarvoke工具v2.1版：");
  EXPECT_EQ(notes[1], "");
  for (int i = 3; i < 25; ++i) EXPECT_EQ(notes[i], "");
  EXPECT_EQ(TextRight(notes[25], 10), "2013.04.20");
}

// Selecting index 4 of a combo box with fewer items clears the selection rather than keeping the
// old one. A cell in column 5 of the five-column list is ignored, and DeleteAllRows also clears
// the row selection. Fire passes its int argument to the bound handler, here 13.
TEST(WindowModel, SelectionRowsAndEvents) {
  WindowModel w;
  w.SetSelected("组合框1", 4);
  EXPECT_EQ(w.GetSelected("组合框1"), -1);
  w.SetSelected("组合框1", 0);
  EXPECT_EQ(w.GetSelected("组合框1"), 0);
  const int r = w.AppendRow("超级列表框1");
  w.SetCell("超级列表框1", r, 4, "9");
  w.SetCell("超级列表框1", r, 5, "out of range");
  EXPECT_EQ(w.GetCell("超级列表框1", 0, 4), "9");
  w.SetSelected("超级列表框1", 0);
  EXPECT_EQ(w.GetSelected("超级列表框1"), 0);
  w.DeleteAllRows("超级列表框1");
  EXPECT_EQ(w.RowCount("超级列表框1"), 0);
  EXPECT_EQ(w.GetSelected("超级列表框1"), -1);
  EXPECT_FALSE(w.Fire("按钮1", Event::Clicked));
  int seen = 0;
  w.Bind("编辑框1", Event::KeyPressed, [&](int key) { seen = key; });
  EXPECT_TRUE(w.Fire("编辑框1", Event::KeyPressed, 13));
  EXPECT_EQ(seen, 13);
}

// The headless view records instead of displaying; a right click on the list runs the handler
// CreateApp bound, which shows the menu "右键".
TEST(WindowModel, RightClickShowsTheMenuAndMessagesAreRecorded) {
  RunDirectory dir;
  auto app = CreateApp(dir.path);
  app->workersAtStart = false;  // no mailbox here
  auto view = AttachHeadlessView(app->window);
  app->window.Fire("超级列表框1", Event::RightClicked);
  EXPECT_EQ(view->menusShown, std::vector<Text>{"右键"});
  app->window.MessageBox("x");
  EXPECT_EQ(RecordedMessages(*view), std::vector<Text>{"x"});
}

// Four threads each set 200 texts, and the view's changed callback runs on those threads, so it is
// guarded by the mutex. Only a lower bound of 200 calls is checked. After ProgramExit the view is
// detached, so a later SetText changes only the model and adds no call.
TEST(WindowModel, ChangesFromWorkerThreadsReachTheView) {
  RunDirectory dir;
  auto app = CreateApp(dir.path);
  app->workersAtStart = false;  // no mailbox here
  std::mutex m;
  std::vector<Text> changed;
  WindowView view;
  view.changed = [&](const Text& name, Property) {
    std::lock_guard lock(m);
    changed.push_back(name);
  };
  app->window.SetView(view);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) app->window.SetText("滚动条", std::to_string(t * 1000 + i));
    });
  for (auto& t : threads) t.join();
  std::lock_guard lock(m);
  EXPECT_GE(changed.size(), 200u);
  ProgramExit(*app);
  const auto before = changed.size();
  app->window.SetText("滚动条", "after exit");
  EXPECT_EQ(changed.size(), before);
}

}  // namespace
}  // namespace sarvoke

namespace sarvoke {
namespace {

Bytes ReadBack(const std::string& path) {
  Bytes b;
  ReadWholeFile(path, b);
  return b;
}

// A settings file that is not a regular file or is too large is refused with a message, without
// hanging or reading it into memory; the window starts from the defaults and leaves the file alone.
TEST(Settings, SpecialAndHugeFilesAreRefusedAndLeftAlone) {
  // Each row puts something other than a usable file at the settings path: a pipe, a link to an
  // endless device, a folder, or 40 MB of line breaks. Created must show exactly one message
  // naming the reason and the path, and fall back to the defaults.
  struct Row {
    const char* label;
    std::function<void(const std::string& path)> make;
    const char* says;
  } rows[] = {
      {"a pipe nobody writes to", [](const std::string& p) { MakeSpecialFile(p); }, "不是普通文件"},
      {"a device without end", [](const std::string& p) { MakeEndlessDeviceLink(p); }, "不是普通文件"},
      {"a folder",
       [](const std::string& p) { std::filesystem::create_directory(std::filesystem::u8path(p)); },
       "不是普通文件"},
      {"40 MB of line breaks", [](const std::string& p) { WriteWholeFile(p, std::string(40u << 20, '\n')); },
       "超过 1 MB"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    RunDirectory dir;
    r.make(dir.Settings());
    auto app = CreateApp(dir.path);
    app->workersAtStart = false;  // no mailbox here
    auto view = AttachHeadlessView(app->window);
    app->window.Fire(Text(kMainWindow), Event::Created);
    const auto messages = RecordedMessages(*view);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(r.says), Text::npos) << AnsiToUtf8(messages[0]);
    // Messages hold text in the ANSI code page, so the path is looked for after the same
    // conversion.
    EXPECT_NE(messages[0].find(Utf8ToAnsiText(dir.Settings())), Text::npos);
    EXPECT_EQ(app->window.GetText("编辑框2"), kDefaultBlockedWords);
    EXPECT_EQ(app->window.GetSelected("组合框1"), kDefaultPageSizeIndex);
    const std::filesystem::path settings = std::filesystem::u8path(dir.Settings());
    // symlink_status looks at the link itself, not at its target, so the check shows Destroying
    // neither replaced the special entry nor wrote through it; the 40 MB file keeps its size.
    const auto before = std::filesystem::symlink_status(settings).type();
    app->window.SetText("编辑框1", "x");
    app->window.Fire(Text(kMainWindow), Event::Destroying);
    EXPECT_EQ(std::filesystem::symlink_status(settings).type(), before);
    if (before == std::filesystem::file_type::regular)
      EXPECT_EQ(std::filesystem::file_size(settings), 40u << 20);
  }
}

}  // namespace
}  // namespace sarvoke
