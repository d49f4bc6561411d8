// The headless front-end as a process: its output lines, its messages and its exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "cli/cli_dlink.h"
#include "cli/cli_link.h"
#include "cli/cli_search.h"
#include "cli/cli_shares.h"
#include "lab_server.h"
#include "share_site.h"
#include "support/recording_http_server.h"

namespace {

struct ProcessResult {
  int status = -1;
  std::string out, err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lab.Start());
    char tmpl[] = "/tmp/sarvoke-cli-XXXXXX";
    dir = mkdtemp(tmpl);
    endpoints = dir + "/endpoints.ini";
    ASSERT_TRUE(lab.WriteEndpointsFile(endpoints));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  ProcessResult Sarvoke(const std::string& args, const std::string& environment = "") {
    return Run(SARVOKE_PROGRAM, args, environment);
  }
  ProcessResult Run(const std::string& program, const std::string& args, const std::string& environment) {
    const std::string err = dir + "/stderr";
    const std::string command =
        environment + " SARVOKE_RUN_DIRECTORY='" + dir + "' '" + program + "' " + args + " 2>'" + err + "'";
    ProcessResult r;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    const int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.err = ReadFile(err);
    return r;
  }

  sarvoke::lab::LabServer lab{sarvoke::lab::LabOptions{}};
  std::string dir, endpoints;
};

TEST_F(CommandLine, PrintsOneLinePerRowInUtf8) {
  const ProcessResult r = Sarvoke("search --endpoints " + endpoints + " 高等数学");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "高等数学 第七版 上册.pdf\t12.5M\t学习资料分享\t2013-02-11 09:30\t902\n"
            "高等数学 第七版 下册.pdf\t12.5M\t学习资料分享\t2013-02-11 09:31\t877\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(CommandLine, NothingFoundIsStatusOneWithTheMessageOnStandardError) {
  const ProcessResult r = Sarvoke("search --endpoints " + endpoints + " nothing-here");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      r.err,
      "找不到相关文件，请重新输入搜索词，此问题也可能是您首次进行搜索才导致的，请再次点击搜索按钮尝试。\n");
}

TEST_F(CommandLine, UsageErrors) {
  for (const char* args : {"search",
                           "search --size 7 x",
                           "search --page 0 x",
                           "search --bogus x",
                           "search --sort colour x",
                           "search --sort size:up x",
                           "search a b",
                           "search --endpoints /nonexistent/file x",
                           "frobnicate",
                           "link",
                           "link a b",
                           "link --to zip http://a",
                           "link --to aria2 http://a",
                           "link --aria2 http://h http://a",
                           "dlink",
                           "dlink --to",
                           "dlink --aria2 http://h http://a",
                           "shares setup",
                           "shares x setup",
                           "shares 0 setup extra",
                           "shares -1 setup",
                           "help search link",
                           "--endpoints",
                           "--endpoints /tmp/x search setup"}) {
    SCOPED_TRACE(args);
    const ProcessResult r = Sarvoke(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: sarvoke"), std::string::npos);
  }
  const ProcessResult help = Sarvoke("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"sarvoke search", "sarvoke shares", "sarvoke link", "sarvoke dlink"})
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

// --sort orders the rows as a header click does; the sharer's list takes it too.
TEST_F(CommandLine, SortOrdersTheRows) {
  auto column = [](const std::string& out, int field) {
    std::vector<std::string> values;
    std::size_t at = 0;
    for (std::size_t eol; (eol = out.find('\n', at)) != std::string::npos; at = eol + 1) {
      std::string line = out.substr(at, eol - at);
      for (int f = 0; f < field; ++f) line.erase(0, line.find('\t') + 1);
      values.push_back(line.substr(0, line.find('\t')));
    }
    return values;
  };
  const ProcessResult plain = Sarvoke("search --endpoints " + endpoints + " mp3");
  ASSERT_EQ(plain.status, 0);
  std::vector<long> counts;
  for (const std::string& c : column(plain.out, 4)) counts.push_back(std::stol(c));
  ASSERT_GE(counts.size(), 3u);
  std::vector<long> up = counts, down = counts;
  std::stable_sort(up.begin(), up.end());
  std::stable_sort(down.begin(), down.end(), std::greater<long>());
  for (const auto& [args, want] :
       {std::pair{std::string("--sort downloads"), up}, {"--sort downloads:desc", down}}) {
    SCOPED_TRACE(args);
    const ProcessResult r = Sarvoke("search --endpoints " + endpoints + " " + args + " mp3");
    EXPECT_EQ(r.status, 0);
    std::vector<long> got;
    for (const std::string& c : column(r.out, 4)) got.push_back(std::stol(c));
    EXPECT_EQ(got, want);
  }
  const ProcessResult shares = Sarvoke("shares --endpoints " + endpoints + " --sort downloads:desc 0 setup");
  EXPECT_EQ(shares.status, 0);
  std::vector<long> got;
  for (const std::string& c : column(shares.out, 4)) got.push_back(std::stol(c));
  EXPECT_GE(got.size(), 2u);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), std::greater<long>()));
}

TEST_F(CommandLine, OptionsReachTheRequestAndPageNGoesStraightThere) {
  const ProcessResult r =
      Sarvoke("search --endpoints " + endpoints + " --size 20 --page 3 --blocked 'winrar ' setup");
  EXPECT_EQ(r.status, 1);  // three setup files are fewer than two pages of 20
  const auto requests = lab.Requests("search");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].params.find("pn")->second, "40");
  EXPECT_EQ(requests[0].params.find("rn")->second, "20");
  EXPECT_EQ(requests[0].params.find("q1")->second, "site:(" + lab.ShareSiteDomain() + ") setup -(winrar)");
}

TEST_F(CommandLine, TakesTheSettingsFileValuesAndNeverWritesIt) {
  const std::string settings = dir + "/Sarvoke\xE9\x85\x8D\xE7\xBD\xAE.ini";
  // The file is in code page 936: [配置], 屏蔽词=winrar , 每页条数=1 (20 a page).
  const std::string content =
      "[\xC5\xE4\xD6\xC3]\r\n\xC6\xC1\xB1\xCE\xB4\xCA=\"winrar \"\r\n\xC3\xBF\xD2\xB3\xCC\xF5\xCA\xFD=1\r\n";
  std::ofstream(settings, std::ios::binary) << content;
  const ProcessResult r = Sarvoke("search --endpoints " + endpoints + " setup");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
  EXPECT_EQ(lab.Requests("search").at(0).params.find("rn")->second, "20");
  EXPECT_EQ(ReadFile(settings), content);
}

TEST_F(CommandLine, LinkConvertsBetweenTheFormats) {
  struct Row {
    std::string args, out;
    int status;
  } rows[] = {
      {"link --to thunder http://a/b", "thunder://QUFodHRwOi8vYS9iWlo=\n", 0},
      {"link --to flashget http://a/b", "Flashget://W0ZMQVNIR0VUXWh0dHA6Ly9hL2JbRkxBU0hHRVRd&1926\n", 0},
      {"link --to qqdl http://a/b", "qqdl://aHR0cDovL2EvYg==\n", 0},
      {"link thunder://QUFodHRwOi8vYS9iWlo=", "http://a/b\n", 0},
      {"link --to plain 'http://h/文件 名.mp3'", "http://h/文件 名.mp3\n", 0},
      {"link xhttp://a", "", 1},
      // Links whose address decodes to nothing name no file, in whatever form they are asked for.
      {"link thunder://Q", "", 1},
      {"link qqdl://", "", 1},
      {"link --to flashget thunder://Q", "", 1},
      {"link --to thunder 'Flashget://W0ZMQVNIR0VUXVtGTEFTSEdFVF0=&1926'", "", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args);
    const ProcessResult p = Sarvoke(r.args);
    EXPECT_EQ(p.status, r.status);
    EXPECT_EQ(p.out, r.out);
    EXPECT_EQ(p.err, r.status == 0 ? "" : "转换失败\n");
  }
}

TEST_F(CommandLine, SearchWithUrlsThenDlinkThenTheFile) {
  const ProcessResult search = Sarvoke("search --urls --endpoints " + endpoints + " office2010");
  ASSERT_EQ(search.status, 0);
  const std::string page = "http://" + lab.ShareSiteDomain() + "/share/link?shareid=1006&uk=2003";
  EXPECT_EQ(search.out.substr(search.out.rfind('\t') + 1), page + "\n");

  const ProcessResult plain = Sarvoke("dlink '" + page + "'");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string link = plain.out.substr(0, plain.out.size() - 1);
  EXPECT_EQ(link.rfind("http://" + lab.ShareSiteDomain() + "/file/1006?", 0), 0u) << link;
  const ProcessResult thunder = Sarvoke("dlink --to thunder '" + page + "'");
  EXPECT_EQ(thunder.status, 0);
  EXPECT_EQ(Sarvoke("link '" + thunder.out.substr(0, thunder.out.size() - 1) + "'").out, plain.out);

  // The link downloads the file's bytes, as a browser or download manager would get them.
  const std::string file = dir + "/download";
  ASSERT_EQ(std::system(("curl -sf -o '" + file + "' '" + link + "'").c_str()), 0);
  const sarvoke::lab::Share* share = sarvoke::lab::FindShare(lab.Catalogue(), "1006", "2003");
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(ReadFile(file), sarvoke::lab::ShareFileContent(*share));

  // A page that was taken down says so; a page that cannot be fetched has no link either.
  const ProcessResult dead =
      Sarvoke("dlink 'http://" + lab.ShareSiteDomain() + "/share/link?shareid=1002&uk=2001'");
  EXPECT_EQ(dead.status, 1);
  EXPECT_EQ(dead.out, "");
  EXPECT_EQ(dead.err, "该分享已失效，文件已无法下载。\n");
  EXPECT_EQ(Sarvoke("dlink http://127.0.0.1:1/share/link").status, 1);

  // Several addresses: a line each, in order; a failure leaves its line empty and is said with its
  // address in front.
  const std::string gone = "http://" + lab.ShareSiteDomain() + "/share/link?shareid=1002&uk=2001";
  const ProcessResult several = Sarvoke("dlink '" + page + "' '" + gone + "' '" + page + "'");
  EXPECT_EQ(several.status, 1);
  EXPECT_EQ(several.out, plain.out + "\n" + plain.out);
  EXPECT_EQ(several.err, gone + ": 该分享已失效，文件已无法下载。\n");
  const ProcessResult both = Sarvoke("dlink --to thunder '" + page + "' '" + page + "'");
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.out, thunder.out + thunder.out);
}

// A share page's link goes where curl, a shell or a download manager takes it: what the window would not
// hand over is neither printed nor wrapped, and the message is the window's.
TEST_F(CommandLine, DlinkRefusesWhatTheWindowRefuses) {
  sarvoke::RecordingHttpServer site;
  struct Row {
    const char* label;
    std::string link;  // as the page writes it
  } rows[] = {
      {"javascript:", "javascript:alert(1)"},
      {"file:", R"(file:\\/\\/\\/etc\\/passwd)"},
      {"an option for curl", "-o/tmp/x"},
      {"data:", "data:text/html,<script>alert(1)<\\/script>"},
      {"a line break in an address", "http://h/a\r\nb"},
      {"an escape in an address",
       "http://h/a\x1b]0;x\x07"
       "b"},
  };
  for (const Row& r : rows) {
    const std::string path = "/" + std::to_string(&r - rows);
    site.Route(path,
               {200, {{"Content-Type", "text/html"}}, "x = \"{\\\"dlink\\\":\\\"" + r.link + "\\\"}\";"});
    for (const std::string to : {"", "--to plain ", "--to thunder ", "--to flashget ", "--to qqdl ",
                                 "--to aria2 --aria2 http://127.0.0.1:1/jsonrpc "}) {
      SCOPED_TRACE(std::string(r.label) + " " + to);
      const ProcessResult p = Sarvoke("dlink " + to + "'" + site.Url(path) + "'");
      EXPECT_EQ(p.status, 1);
      EXPECT_EQ(p.out, "");
      EXPECT_EQ(p.err, "未能取得下载地址，请稍后再试。\n");
    }
  }
}

TEST_F(CommandLine, SharesListsTheSharersOtherFiles) {
  const ProcessResult r = Sarvoke("shares --urls --endpoints " + endpoints + " 0 高等数学");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "高等数学 第七版 上册.pdf\t\t学习资料分享\t2013/02/11 09/30/00\t902\thttp://" +
                       lab.ShareSiteDomain() + "/share/link?shareid=1003&uk=2002\n");
  // Row 1 is a taken-down share: its page no longer names the sharer, its address still does.
  const ProcessResult gone = Sarvoke("shares --endpoints " + endpoints + " 1 流浪地球");
  EXPECT_EQ(gone.status, 0) << gone.err;
  EXPECT_EQ(gone.out, "流浪地球.2019.1080p.mp4\t\tmovie_fan\t2013/03/01 10/00/00\t1523\n");
  const ProcessResult noRow = Sarvoke("shares --endpoints " + endpoints + " 9 流浪地球");
  EXPECT_EQ(noRow.status, 1);
  EXPECT_EQ(noRow.err, "请先选择一个文件。\n");
}

// A bad endpoints file stops the command before anything is fetched, naming the file and the fault.
TEST_F(CommandLine, ABadEndpointsFileIsRefused) {
  const std::string empty = dir + "/empty.ini";
  std::ofstream(empty).close();
  for (const std::string& args :
       {"search --endpoints " + empty + " setup", "search --endpoints " + dir + "/none x"}) {
    SCOPED_TRACE(args);
    const ProcessResult r = Sarvoke(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("服务地址文件"), std::string::npos) << r.err;
  }
  const ProcessResult env = Sarvoke("search setup", "SARVOKE_ENDPOINTS='" + empty + "'");
  EXPECT_EQ(env.status, 2);
  EXPECT_EQ(env.err, "sarvoke: 服务地址文件“" + empty + "”中没有 [endpoints] 一节的服务地址。\n");
  EXPECT_TRUE(lab.Requests().empty());
}

// A field of a results page may hold anything: a tab, a CR or an escape sequence would break the columns
// or reach the terminal. They come out as spaces.
TEST_F(CommandLine, ControlCharactersInFieldsArePrintedAsSpaces) {
  sarvoke::RecordingHttpServer engine;
  const std::string line =
      "<a data-click=\"{'F':'1'}\"  href=\"http://pan/share/link?shareid=1&uk=2\"   target=\"_blank\" "
      ">x</a></h3>"
      "     <font size=-1>文件名:a\tb\x1b]0;owned\x07\x1b[2J.txt 文件大小:1K 分享者:s\r\x9bx 分享时间:t "
      "下载次数:9"
      "</font>\n";
  engine.Route("/s", {200, {{"Content-Type", "text/html; charset=utf-8"}}, line});
  const std::string ini = dir + "/engine.ini";
  std::ofstream(ini) << "[endpoints]\nSearchEngineHost=127.0.0.1:" << engine.Port()
                     << "\nPublisherHost=127.0.0.1:1\n";
  const ProcessResult r = Sarvoke("search --endpoints " + ini + " x");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a b ]0;owned  [2J.txt\t1K\ts ?x\tt\t9\n");  // a byte that is no UTF-8 reads as "?"
}

// No page at all is not "nothing found": another message and status 3, and no pattern file asked for.
TEST_F(CommandLine, AnUnreachableSearchEngineIsStatusThree) {
  const std::string ini = dir + "/down.ini";
  std::ofstream(ini) << "[endpoints]\nSearchEngineHost=127.0.0.1:1\nPublisherHost=" << lab.PublisherHost()
                     << "\n";
  const ProcessResult r = Sarvoke("search --endpoints " + ini + " setup");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "连接搜索服务器失败，请检查网络后再试。\n");
  EXPECT_TRUE(lab.Requests("publisher").empty());
  EXPECT_NE(Sarvoke("help search").out.find("3  the results page"), std::string::npos);
}

// Whether `text` names `option` as a word of its own: "--aria2" is not named by "--aria2-secret".
bool NamesOption(const std::string& text, const std::string& option) {
  const auto partOfName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
    const std::size_t end = at + option.size();
    if ((at == 0 || !partOfName(text[at - 1])) && (end == text.size() || !partOfName(text[end]))) return true;
  }
  return false;
}

struct CommandOptions {
  std::string command;
  std::vector<std::string> options;  // every option its reader accepts, as listed beside the reader
};

std::vector<CommandOptions> EveryCommandsOptions() {
  using namespace sarvoke;
  return {
      {"search", {std::begin(kSearchOptionNames), std::end(kSearchOptionNames)}},
      {"shares", {std::begin(kSharesOptionNames), std::end(kSharesOptionNames)}},
      {"link", {std::begin(kLinkOptionNames), std::end(kLinkOptionNames)}},
      {"dlink", {std::begin(kDlinkOptionNames), std::end(kDlinkOptionNames)}},
  };
}

// Every way of asking for a command's help prints the same text, which names each option the command
// takes, and asking runs nothing.
TEST_F(CommandLine, EveryCommandHasItsOwnHelp) {
  for (const CommandOptions& c : EveryCommandsOptions()) {
    std::string first;
    const std::string onTheLab = " --endpoints " + endpoints;  // were the command to run, the lab answers
    for (const std::string& args : {c.command + " --help", c.command + " -h", "help " + c.command,
                                    c.command + onTheLab + " --help 0 setup"}) {
      SCOPED_TRACE(args);
      const ProcessResult r = Sarvoke(args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out.rfind("usage: sarvoke " + c.command + " ", 0), 0u) << r.out;
      for (const std::string& option : c.options) EXPECT_TRUE(NamesOption(r.out, option)) << option;
      EXPECT_NE(r.out.find("Exit status:\n  0  "), std::string::npos) << r.out;
      if (first.empty()) first = r.out;
      EXPECT_EQ(r.out, first);
    }
  }
  EXPECT_TRUE(lab.Requests().empty());

  const ProcessResult general = Sarvoke("help");
  EXPECT_EQ(general.status, 0);
  EXPECT_EQ(general.out, Sarvoke("--help").out);
  for (const CommandOptions& c : EveryCommandsOptions())
    EXPECT_NE(general.out.find("\n       sarvoke " + c.command + " "), std::string::npos) << c.command;
  EXPECT_NE(general.out.find("sarvoke help COMMAND"), std::string::npos);
}

TEST_F(CommandLine, HelpForACommandThatDoesNotExist) {
  const ProcessResult r = Sarvoke("help frobnicate");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "sarvoke: no command frobnicate (the commands: search, shares, link, dlink, downloads, help)\n");
}

// An option on a command's list that its reader has no branch for would be refused as unknown.
TEST_F(CommandLine, EveryListedOptionIsTaken) {
  for (const CommandOptions& c : EveryCommandsOptions()) {
    for (const std::string& option : c.options) {
      if (option == "--help" || option == "-h") continue;
      SCOPED_TRACE(c.command + " " + option);
      const ProcessResult r = Sarvoke(c.command + " " + option);  // no value, no word: a usage error
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err.find("unknown option"), std::string::npos) << r.err;
    }
  }
}

// The manual page as man shows it names every command and every option that the readers accept, and
// groff reads it without a warning.
TEST_F(CommandLine, TheManualPageNamesEveryOption) {
  if (std::system("command -v groff >/dev/null") != 0) GTEST_SKIP() << "no groff to render the page";
  ASSERT_TRUE(std::filesystem::exists(SARVOKE_MAN_PAGE));
  std::string page;
  FILE* p = popen("groff -man -Tutf8 -P-cbou -rLL=300n '" SARVOKE_MAN_PAGE "' 2>&1", "r");
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) page.append(buffer, n);
  pclose(p);
  // \- is a minus sign where groff's local settings do not make it a hyphen.
  for (const std::string sign : {"\u2212", "\u2010"})
    for (std::size_t at; (at = page.find(sign)) != std::string::npos;) page.replace(at, sign.size(), "-");
  std::vector<CommandOptions> rows = EveryCommandsOptions();
  rows.push_back({"help", {"--endpoints", "--help", "-h", "--version"}});  // the program's own
  for (const CommandOptions& c : rows) {
    SCOPED_TRACE(c.command);
    EXPECT_TRUE(NamesOption(page, "sarvoke " + c.command) || NamesOption(page, c.command + " [options]"));
    for (const std::string& option : c.options) EXPECT_TRUE(NamesOption(page, option)) << option;
  }
  const std::string warnings = dir + "/groff-warnings";
  EXPECT_EQ(std::system(("groff -man -Tutf8 -ww -z '" SARVOKE_MAN_PAGE "' 2>'" + warnings + "'").c_str()), 0);
  EXPECT_EQ(ReadFile(warnings), "");
}

// Without a display the window program says so in a line and stops, whichever program was started; the
// toolkit's own messages and its abort are not seen.
TEST_F(CommandLine, WithoutADisplayTheWindowSaysSoInOneLine) {
  if (!SARVOKE_WITH_WINDOW) GTEST_SKIP() << "built without the window";
  const std::string window = std::filesystem::path(SARVOKE_PROGRAM).parent_path() / "sarvoke-window";
  const std::string settings = "XDG_CONFIG_HOME='" + dir + "'";
  const std::string none = "env -u DISPLAY -u WAYLAND_DISPLAY " + settings;
  const std::string closed = "env -u WAYLAND_DISPLAY DISPLAY=:65000 " + settings;
  const std::string noDisplay =
      "sarvoke: no display to open the window on (DISPLAY is not set); the sub-commands work without one: "
      "sarvoke --help\n";
  struct Row {
    const char* label;
    std::string program, args, environment, err;
  } rows[] = {
      {"no display", SARVOKE_PROGRAM, "", none, noDisplay},
      {"the window program alone", window, "", none, noDisplay},
      {"a good endpoints file", SARVOKE_PROGRAM, "--endpoints " + endpoints, none, noDisplay},
      {"a display that cannot be opened", SARVOKE_PROGRAM, "", closed,
       "sarvoke: cannot open the display :65000 (DISPLAY); the sub-commands work without one: sarvoke "
       "--help\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const ProcessResult r = Run(row.program, row.args, row.environment);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, row.err);
  }
  EXPECT_TRUE(lab.Requests().empty());
}

// `sarvoke --endpoints FILE` checks FILE before the window starts, as the commands do: a bad file is one
// line, whatever the display.
TEST_F(CommandLine, TheWindowsBadEndpointsFileIsOneLine) {
  const std::string empty = dir + "/empty.ini";
  std::ofstream(empty).close();
  for (const std::string& file : {dir + "/none.ini", empty, dir}) {
    SCOPED_TRACE(file);
    const ProcessResult r = Sarvoke("--endpoints '" + file + "'", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("sarvoke: 服务地址文件“" + file + "”", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
