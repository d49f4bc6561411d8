// The downloads handed to a real aria2 daemon (aria2c --enable-rpc on loopback), followed through the
// downloads list: a file of the lab that arrives at once and the lab's slow file, read, paused, resumed
// and removed; no daemon and a damaged list; and `sarvoke downloads` as a process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "app/main_window.h"
#include "app/settings.h"
#include "aria2_daemon.h"
#include "lab_app_fixture.h"
#include "platform/ini_file.h"
#include "share/direct_link.h"
#include "share/download_list.h"
#include "platform/url_opener.h"
#include "share/downloads_tab.h"
#include "share/json_text.h"
#include "share_site.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

constexpr const char* kSecret = "downloads-token";

// Whether `ok` comes true within `timeoutMs`, asked every 100 ms.
bool Eventually(const std::function<bool()>& ok, int timeoutMs = 20000) {
  for (int waited = 0;; waited += 100) {
    if (ok()) return true;
    if (waited >= timeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

class DownloadsLab : public LabAppTest {
 protected:
  void SetUp() override {
    LabAppTest::SetUp();
    aria2 = std::make_unique<test::Aria2Daemon>(runDir, kSecret);
    ASSERT_TRUE(aria2->ready) << aria2->problem;
    endpoint.address = Utf8ToAnsiText(aria2->RpcAddress());
    endpoint.secret = kSecret;
    const std::string settings = SettingsFilePath(runDir);
    ASSERT_TRUE(WriteIniValue(settings, kAria2Section, kAria2KeyAddress, aria2->RpcAddress()));
    ASSERT_TRUE(WriteIniValue(settings, kAria2Section, kAria2KeySecret, kSecret));
  }

  // The first row of a search for office2010 goes to aria2 through the pop-up menu; its download id.
  Text HandOverFromTheMenu() {
    Search("office2010");
    app->window.SetSelected("超级列表框1", 0);
    view->messages.clear();
    EXPECT_TRUE(app->window.Fire(Text(kMenuAria2), Event::MenuSelected));
    const std::vector<Text> messages = Messages();
    const Text accepted = "aria2 已接受下载任务，任务编号：";
    EXPECT_EQ(messages.size(), 1u);
    if (messages.size() != 1 || !messages[0].starts_with(accepted)) return Text();
    return messages[0].substr(accepted.size());
  }
  Text SlowLink(const std::string& name) const {
    return Utf8ToAnsiText("http://" + lab.ShareSiteDomain() + "/lab/slow-file/" + name);
  }
  Text SharePageOf(const std::string& id, const std::string& uk) const {
    return Utf8ToAnsiText("http://" + lab.ShareSiteDomain() + "/share/link?shareid=" + id + "&uk=" + uk);
  }
  // The table's row of `gid`, asked afresh; a row of no download when there is none.
  DownloadRow RowOf(const Text& gid) {
    const DownloadTable t = ReadDownloadTable(runDir, endpoint);
    EXPECT_TRUE(t.ok) << AnsiToUtf8(t.message);
    for (const DownloadRow& r : t.rows)
      if (r.gid == gid) return r;
    return DownloadRow{};
  }

  void TearDown() override {
    aria2.reset();  // before its folder goes
    LabAppTest::TearDown();
  }

  std::unique_ptr<test::Aria2Daemon> aria2;
  Aria2Endpoint endpoint;
};

TEST_F(DownloadsLab, TwoDownloadsReadPausedResumedAndRemoved) {
  const Text quick = HandOverFromTheMenu();
  ASSERT_EQ(quick.size(), 16u);
  const Aria2Outcome handed =
      HandToAria2(runDir, endpoint, SlowLink("slow.bin"), SharePageOf("1010", "2004"), "");
  ASSERT_TRUE(handed.accepted) << AnsiToUtf8(handed.message);
  EXPECT_TRUE(handed.listed);
  const Text slow = handed.gid;

  // Both are listed, in the order they were handed over, the menu's with the row's file name.
  const std::vector<HandedDownload> list = ReadDownloadList(runDir);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].gid, quick);
  EXPECT_EQ(list[0].name, "office2010_setup.exe");
  EXPECT_EQ(list[0].shareUrl, ShareUrlOfRow(*app, 0));
  EXPECT_GT(list[0].handedAt, 1600000000);
  EXPECT_EQ(list[1].gid, slow);
  EXPECT_EQ(list[1].name, "");

  ASSERT_TRUE(Eventually([&] { return RowOf(quick).state == DownloadState::Complete; }));
  const DownloadRow done = RowOf(quick);
  EXPECT_EQ(done.name, "office2010_setup.exe");
  EXPECT_EQ(DownloadStateText(done), "已完成");
  EXPECT_EQ(done.progress, 1);
  EXPECT_EQ(done.folder, Utf8ToAnsiText(aria2->downloads));

  // The slow one moves between two reads; its name is the one aria2 saves it under.
  DownloadRow first;
  ASSERT_TRUE(Eventually([&] { return (first = RowOf(slow)).completedBytes > 0; }));
  DownloadRow later;
  ASSERT_TRUE(Eventually([&] { return (later = RowOf(slow)).completedBytes > first.completedBytes; }));
  EXPECT_GT(later.progress, first.progress);
  EXPECT_LT(later.progress, 1);
  EXPECT_EQ(later.state, DownloadState::Active);
  EXPECT_EQ(DownloadStateText(later), "下载中");
  EXPECT_EQ(later.name, "slow.bin");
  EXPECT_EQ(later.totalBytes, static_cast<std::int64_t>(lab::kSlowFileBytes));

  DownloadActionOutcome out = PauseDownload(endpoint, later);
  EXPECT_TRUE(out.done);
  EXPECT_EQ(out.message, "已暂停：slow.bin");
  DownloadRow paused;
  ASSERT_TRUE(Eventually([&] { return (paused = RowOf(slow)).state == DownloadState::Paused; }));
  EXPECT_EQ(DownloadStateText(paused), "已暂停");
  EXPECT_EQ(paused.secondsLeft, -1);
  out = PauseDownload(endpoint, paused);  // aria2 refuses to pause it twice, and says why
  EXPECT_FALSE(out.done);
  EXPECT_TRUE(out.message.starts_with("无法暂停“slow.bin”：")) << AnsiToUtf8(out.message);

  out = ResumeDownload(endpoint, paused);
  EXPECT_TRUE(out.done);
  EXPECT_EQ(out.message, "已继续：slow.bin");
  ASSERT_TRUE(Eventually([&] {
    const DownloadRow r = RowOf(slow);
    return r.state == DownloadState::Active && r.completedBytes > paused.completedBytes;
  }));

  out = RemoveDownload(runDir, endpoint, RowOf(slow));
  EXPECT_TRUE(out.done);
  EXPECT_EQ(out.message, "已移除：slow.bin");
  // aria2 has forgotten it, and so has the list.
  const DownloadTable asked = AskDownloadTable(endpoint, {list[1]});
  ASSERT_TRUE(asked.ok);
  EXPECT_EQ(asked.rows.at(0).state, DownloadState::Gone);
  ASSERT_EQ(ReadDownloadList(runDir).size(), 1u);
  EXPECT_EQ(ReadDownloadList(runDir)[0].gid, quick);

  // A complete one goes from aria2's results and the list; its file stays.
  out = RemoveDownload(runDir, endpoint, RowOf(quick));
  EXPECT_TRUE(out.done);
  EXPECT_TRUE(ReadDownloadList(runDir).empty());
  EXPECT_EQ(AskDownloadTable(endpoint, {list[0]}).rows.at(0).state, DownloadState::Gone);
  const lab::Share* office = lab::FindShare(lab.Catalogue(), "1006", "2003");
  ASSERT_TRUE(office);
  EXPECT_TRUE(aria2->FileArrives(lab::ShareFileContent(*office), 0));
}

// The page 下载任务 through the window model: refreshed on its timer's tick while it is shown, newest
// first, and its buttons act on the selected row.
TEST_F(DownloadsLab, ThePageFollowsTheDownloadsAndItsButtonsActOnTheSelectedOne) {
  WindowModel& w = app->window;
  const Text list(kDownloadsList);
  const Aria2Outcome slow = HandToAria2(runDir, endpoint, SlowLink("page.bin"), SharePageOf("1010", "2004"), "");
  ASSERT_TRUE(slow.accepted) << AnsiToUtf8(slow.message);
  const Text quick = HandOverFromTheMenu();
  ASSERT_EQ(quick.size(), 16u);
  // Each refresh runs on a worker; the test waits for it to end.
  auto refresh = [&] {
    EXPECT_TRUE(w.Fire(Text(kDownloadsTimer), Event::Tick));
    return Eventually([&] { return !app->downloads || !app->downloads->refreshing; });
  };
  auto cell = [&](int row, int column) { return w.GetCell(list, row, column); };

  ASSERT_TRUE(refresh());
  EXPECT_EQ(w.RowCount(list), 0);  // not asked while another page is shown
  w.SetSelected("高级选择夹1", 4);
  ASSERT_TRUE(Eventually([&] { return refresh() && w.RowCount(list) == 2 && cell(0, 5) == "已完成"; }));
  EXPECT_EQ(cell(0, 0), "office2010_setup.exe");  // the newest first
  EXPECT_EQ(cell(0, 2), "100% ■■■■■■■■■■");
  EXPECT_EQ(w.GetText(Text(kDownloadsStatus)), "共 2 个下载任务，1 个进行中。");
  std::int64_t before = 0;
  ASSERT_TRUE(Eventually([&] {
    refresh();
    std::lock_guard lock(app->downloads->mutex);
    return (before = app->downloads->rows[1].completedBytes) > 0;
  }));
  ASSERT_TRUE(Eventually([&] {
    refresh();
    std::lock_guard lock(app->downloads->mutex);
    return app->downloads->rows[1].completedBytes > before;
  })) << "the slow download does not move";
  EXPECT_EQ(cell(1, 0), "page.bin");
  EXPECT_EQ(cell(1, 5), "下载中");
  EXPECT_NE(cell(1, 2).find("□"), Text::npos);  // a bar not full yet

  w.SetSelected(list, 1);
  ASSERT_TRUE(w.Fire(Text(kPauseButton), Event::Clicked));
  ASSERT_TRUE(Eventually([&] { return refresh() && cell(1, 5) == "已暂停"; }));
  EXPECT_EQ(w.GetSelected(list), 1);  // the selection stays on its download
  ASSERT_TRUE(w.Fire(Text(kResumeButton), Event::Clicked));
  ASSERT_TRUE(Eventually([&] { return refresh() && (cell(1, 5) == "下载中" || cell(1, 5) == "等待中"); }));
  ASSERT_TRUE(w.Fire(Text(kRemoveButton), Event::Clicked));
  ASSERT_TRUE(Eventually([&] { return refresh() && w.RowCount(list) == 1; }));
  EXPECT_EQ(ReadDownloadList(runDir).size(), 1u);

  // Its folder goes to the system's handler.
  std::vector<std::string> opened;
  SetUrlHandler([&](const std::string& utf8) {
    opened.push_back(utf8);
    return true;
  });
  w.SetSelected(list, 0);
  ASSERT_TRUE(w.Fire(Text(kOpenFolderButton), Event::Clicked));
  SetUrlHandler({});
  EXPECT_EQ(opened, std::vector<std::string>{aria2->downloads});

  // No daemon: the page says so, and how to start one.
  aria2.reset();
  ASSERT_TRUE(Eventually([&] { return refresh() && w.GetText(Text(kDownloadsStatus)).starts_with(kAria2NotRunning); }));
}

TEST_F(DownloadsLab, ADamagedLineLosesOnlyItselfAndAForgottenDownloadShowsAsRemoved) {
  const Text quick = HandOverFromTheMenu();
  ASSERT_EQ(quick.size(), 16u);
  {
    std::ofstream list(DownloadListPath(runDir), std::ios::app | std::ios::binary);
    list << "0000000000000bad\tcut short by a crash\n"                  // a line that lost its end
         << "00000000000000aa\told.bin\thttp://h/share/link?x=1\t1\n";  // aria2 was restarted since
  }
  DownloadTable t;
  ASSERT_TRUE(Eventually([&] {
    t = ReadDownloadTable(runDir, endpoint);
    return t.ok && t.rows.size() == 2 && t.rows[0].state == DownloadState::Complete;
  })) << AnsiToUtf8(t.message);
  EXPECT_EQ(t.rows[0].gid, quick);
  EXPECT_EQ(t.rows[1].name, "old.bin");
  EXPECT_EQ(t.rows[1].state, DownloadState::Gone);
  EXPECT_EQ(DownloadStateText(t.rows[1]), "已移除");

  // The next download writes the list again without the damaged line, and with the rest.
  ASSERT_TRUE(HandToAria2(runDir, endpoint, SlowLink("next.bin"), SharePageOf("1010", "2004"), "").listed);
  const std::vector<HandedDownload> list = ReadDownloadList(runDir);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].gid, quick);
  EXPECT_EQ(list[1].gid, "00000000000000aa");
  std::ifstream in(DownloadListPath(runDir), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("cut short"), std::string::npos);

  // A wrong token gives no table, and says so.
  Aria2Endpoint wrong = endpoint;
  wrong.secret = "not-it";
  const DownloadTable refused = ReadDownloadTable(runDir, wrong);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.message.find("拒绝了请求：密钥不对"), Text::npos) << AnsiToUtf8(refused.message);
}

TEST(DownloadsWithoutAria2, EveryCallSaysAria2IsNotRunning) {
  const std::string runDir = MakeTestFolder("sarvoke-downloads");
  const std::string address = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/jsonrpc";
  Aria2Endpoint nobody;
  nobody.address = Utf8ToAnsiText(address);
  ASSERT_TRUE(RecordHandedDownload(runDir, {"2089b05ecca3d829", "a.bin", "http://h/share/link?x=1", 1}));
  const Text notRunning = "aria2 未运行：请先启动 aria2c --enable-rpc（地址 " + nobody.address + "）\n";

  const DownloadTable t = ReadDownloadTable(runDir, nobody);
  EXPECT_FALSE(t.ok);
  EXPECT_TRUE(t.rows.empty());
  EXPECT_TRUE(t.message.starts_with(notRunning)) << AnsiToUtf8(t.message);

  DownloadRow row;
  row.gid = "2089b05ecca3d829";
  row.name = "a.bin";
  row.state = DownloadState::Active;
  for (const DownloadActionOutcome& out :
       {PauseDownload(nobody, row), ResumeDownload(nobody, row), RemoveDownload(runDir, nobody, row)}) {
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(out.message.starts_with(notRunning)) << AnsiToUtf8(out.message);
  }
  EXPECT_EQ(ReadDownloadList(runDir).size(), 1u);  // not removed while aria2 could not be told
  std::filesystem::remove_all(runDir);
}

// `sarvoke downloads` as a process, in a run folder of its own.
class DownloadsCommandLine : public DownloadsLab {
 protected:
  struct Outcome {
    int status = -1;
    std::string out, err;
  };
  Outcome Sarvoke(const std::string& args) {
    const std::string err = runDir + "/stderr";
    FILE* p = popen(Command(args, err).c_str(), "r");
    Outcome r;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    const int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    std::ifstream in(err, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
  }
  std::string Command(const std::string& args, const std::string& err) const {
    return "SARVOKE_RUN_DIRECTORY='" + runDir + "' '" SARVOKE_PROGRAM "' " + args + " 2>'" + err + "'";
  }
  static std::string U(const Text& text) { return AnsiToUtf8(text); }
};

TEST_F(DownloadsCommandLine, PrintsTheTableAsLinesAndAsJson) {
  // dlink --to aria2 lists what it hands over too.
  const std::string endpoints = runDir + "/endpoints.ini";
  ASSERT_TRUE(lab.WriteEndpointsFile(endpoints));
  const Outcome sent =
      Sarvoke("dlink --to aria2 --endpoints " + endpoints + " '" + U(SharePageOf("1006", "2003")) + "'");
  ASSERT_EQ(sent.status, 0) << sent.err;
  const std::string gid = sent.out.substr(0, 16);
  ASSERT_EQ(ReadDownloadList(runDir).size(), 1u);
  EXPECT_EQ(ReadDownloadList(runDir)[0].gid, gid);
  ASSERT_TRUE(Eventually([&] { return RowOf(gid).state == DownloadState::Complete; }));

  // The share's file is 4105 bytes.
  const Outcome lines = Sarvoke("downloads");
  EXPECT_EQ(lines.status, 0) << lines.err;
  EXPECT_EQ(lines.out, U("office2010_setup.exe\t4K\t4K\t100%\t-\t-\t已完成\n"));
  EXPECT_EQ(lines.err, "");
  // Everything has ended: a watch prints the table once and stops.
  EXPECT_EQ(Sarvoke("downloads --watch").out, lines.out);

  const Outcome json = Sarvoke("downloads --json");
  EXPECT_EQ(json.status, 0) << json.err;
  JsonValue v;
  ASSERT_TRUE(ParseJson(json.out, v)) << json.out;
  ASSERT_EQ(v.items.size(), 1u);
  const JsonValue& row = v.items[0];
  EXPECT_EQ(row.Member("gid")->text, gid);
  EXPECT_EQ(row.Member("name")->text, "office2010_setup.exe");
  EXPECT_EQ(row.Member("status")->text, "complete");
  EXPECT_EQ(row.Member("state")->text, U("已完成"));
  EXPECT_EQ(row.Member("totalBytes")->number, 4105);
  EXPECT_EQ(row.Member("completedBytes")->number, 4105);
  EXPECT_EQ(row.Member("progress")->number, 1);
  EXPECT_EQ(row.Member("secondsLeft")->kind, JsonValue::Kind::Null);
  EXPECT_EQ(row.Member("folder")->text, aria2->downloads);
  EXPECT_EQ(row.Member("shareUrl")->text, U(SharePageOf("1006", "2003")));

  const std::string nobody = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/jsonrpc";
  struct Case {
    const char* label;
    std::string args, err;
    int status;
  } cases[] = {
      {"no daemon", "downloads --aria2 " + nobody,
       U("aria2 未运行：请先启动 aria2c --enable-rpc（地址 ") + nobody + U("）\n"), 1},
      {"a wrong token", "downloads --json --aria2-secret nope", U("拒绝了请求：密钥不对"), 1},
      {"a word", "downloads now", "sarvoke: downloads takes no now\nusage: sarvoke downloads", 2},
      {"an unknown option", "downloads --all", "sarvoke: unknown option --all\n", 2},
      {"an option without its value", "downloads --aria2", "sarvoke: --aria2 needs a value\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome r = Sarvoke(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }

  const Outcome help = Sarvoke("help downloads");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, Sarvoke("downloads --help").out);
  for (const char* option : {"--json", "--watch", "--aria2 URL", "--aria2-secret TOKEN", "-h, --help"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_NE(Sarvoke("--help").out.find("\n  downloads  lists the downloads"), std::string::npos);
}

TEST_F(DownloadsCommandLine, WatchPrintsTablesUntilEveryDownloadHasEnded) {
  const Aria2Outcome handed =
      HandToAria2(runDir, endpoint, SlowLink("watched.bin"), SharePageOf("1010", "2004"), "");
  ASSERT_TRUE(handed.accepted) << AnsiToUtf8(handed.message);
  const std::string err = runDir + "/stderr";
  FILE* p = popen(Command("downloads --watch", err).c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char line[4096];
  // The first table: the download runs (or waits for its turn), and the watch goes on.
  ASSERT_TRUE(fgets(line, sizeof line, p));
  out += line;
  EXPECT_TRUE(out.find(U("\t下载中\n")) != std::string::npos ||
              out.find(U("\t等待中\n")) != std::string::npos)
      << out;
  EXPECT_TRUE(out.starts_with("watched.bin\t")) << out;
  // Removed by another client of the daemon: the watch shows it so, and ends there.
  const std::string remove = R"({"jsonrpc":"2.0","id":"t","method":"aria2.forceRemove","params":["token:)" +
                             std::string(kSecret) + R"(",")" + handed.gid + R"("]})";
  ASSERT_TRUE(CallAria2(endpoint, remove, 3000).answered);
  for (std::size_t n; (n = fread(line, 1, sizeof line, p)) > 0;) out.append(line, n);
  const int s = pclose(p);
  EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << s;
  // Tables one after another, a blank line between them, and no escape sequence into a pipe.
  EXPECT_NE(out.find("\n\n"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_TRUE(out.ends_with(U("\t已移除\n"))) << out;
}

}  // namespace
}  // namespace sarvoke
