// The command line's later options as a process against the lab: search --check, --json and --export,
// and dlink --to aria2 against a real aria2 daemon. UTF-8 literals: what the terminal sees.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "aria2_daemon.h"
#include "lab_server.h"
#include "share_site.h"

namespace {

// Result of one run of the program: status stays -1 unless the process exited normally, out is its
// standard output, and err is what it wrote to standard error.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Reads a file whole, as bytes. A file that cannot be opened yields an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lab with a few shares whose names hold what CSV and JSON must quote, beside a taken-down one.
class CommandLineExtras : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sarvoke-cli-extras-XXXXXX";
    dir = mkdtemp(tmpl);
    sarvoke::lab::LabOptions options;
    options.catalogueFile = dir + "/catalogue.tsv";
    // Each row has tab-separated fields, and the first two are the share id and uk that SharePage
    // puts in the address. The sharer and file names hold commas, quotes and a leading "=" for the
    // CSV and JSON writers to handle. Share 4003 carries a ninth field, "dead", which makes it the
    // taken-down share.
    std::ofstream(options.catalogueFile)
        << "4001\t4100\t逗号,先生\t合集,第1部 \"精选\".mkv\t1.5G\t2013-05-01 10:00\t12\n"
           "4002\t4100\t逗号,先生\t=SUM(A1) 公式.txt\t1K\t2013-05-01 10:01\t3\n"
           "4003\t4100\t逗号,先生\t已删除 合集.mkv\t2G\t2013-05-01 10:02\t5\tdead\n";
    // A new lab for each test gives each test its own catalogue, request log and endpoints file.
    lab = std::make_unique<sarvoke::lab::LabServer>(options);
    ASSERT_TRUE(lab->Start());
    endpoints = dir + "/endpoints.ini";
    ASSERT_TRUE(lab->WriteEndpointsFile(endpoints));
  }
  void TearDown() override {
    lab->Stop();
    std::filesystem::remove_all(dir);
  }
  // Runs the program through the shell, with SARVOKE_RUN_DIRECTORY set to the test folder. args
  // are pasted in unquoted, so callers put quotes around paths and addresses themselves. Standard
  // error goes to a file that is read only after pclose, once the process has ended.
  Outcome Sarvoke(const std::string& args) {
    const std::string err = dir + "/stderr";
    const std::string command =
        "SARVOKE_RUN_DIRECTORY='" + dir + "' '" SARVOKE_PROGRAM "' " + args + " 2>'" + err + "'";
    Outcome r;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    // All of standard output is read before pclose waits for the child.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    const int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.err = FileText(err);
    return r;
  }
  // The share page address that the program prints. uk is fixed at 4100 to match every catalogue
  // row.
  std::string SharePage(const std::string& id) {
    return "http://" + lab->ShareSiteDomain() + "/share/link?shareid=" + id + "&uk=4100";
  }

  std::string dir, endpoints;
  std::unique_ptr<sarvoke::lab::LabServer> lab;
};

// Share 4002 is left out because its name lacks 合集. The check result, alive or dead, sits between
// the download count and the address.
TEST_F(CommandLineExtras, CheckAddsASixthFieldBeforeTheAddress) {
  const Outcome r = Sarvoke("search --check --urls --endpoints " + endpoints + " 合集");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "合集,第1部 \"精选\".mkv\t1.5G\t逗号,先生\t2013-05-01 10:00\t12\talive\t" + SharePage("4001") +
                       "\n已删除 合集.mkv\t2G\t逗号,先生\t2013-05-01 10:02\t5\tdead\t" + SharePage("4003") + "\n");
}

// The filters narrow what is printed and say so when nothing is left; their values are checked.
TEST_F(CommandLineExtras, TypeSizeAndAliveNarrowTheRows) {
  // says is looked for in standard error, and an empty says is always found.
  struct Case {
    const char* args;
    std::string out;
    int status;
    const char* says;
  } cases[] = {
      {"--type video --alive --urls", "合集,第1部 \"精选\".mkv\t1.5G\t逗号,先生\t2013-05-01 10:00\t12\talive\t" +
                                          SharePage("4001") + "\n", 0, ""},
      {"--min-size 1.6G", "已删除 合集.mkv\t2G\t逗号,先生\t2013-05-01 10:02\t5\n", 0, ""},
      {"--type doc --max-size 1K", "=SUM(A1) 公式.txt\t1K\t逗号,先生\t2013-05-01 10:01\t3\n", 0, ""},
      {"--type image", "", 1, "none of the 3 rows"},
      {"--type movies", "", 2, "--type needs video"},
      {"--min-size big", "", 2, "--min-size needs a size"},
      {"--min-size 2G --max-size 1G", "", 2, "larger than --max-size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // "." is in every file name, so all three rows reach the filters. For example, --min-size 1.6G
    // drops the 1.5G row and keeps the 2G one, and --max-size 1K keeps a 1K file, so both bounds
    // are inclusive. Filters that leave no rows give status 1, and a bad value gives status 2.
    const Outcome r = Sarvoke(std::string("search ") + c.args + " --endpoints " + endpoints + " .");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST_F(CommandLineExtras, JsonIsValidUtf8JsonWithNamedFields) {
  const Outcome r = Sarvoke("search --json --check --endpoints " + endpoints + " .");
  ASSERT_EQ(r.status, 0) << r.err;
  // Read back by another JSON reader than the program's own.
  const std::string json = dir + "/out.json";
  std::ofstream(json) << r.out;
  // Python prints the row count, then the name, sharer and check of each row joined by "|". It
  // exits with an error if the output is not valid UTF-8 JSON or a field is missing.
  FILE* p = popen(("python3 -c 'import json,sys; d=json.load(open(sys.argv[1], encoding=\"utf-8\"));"
                   "print(len(d)); [print(x[\"fileName\"], x[\"sharer\"], x[\"check\"], sep=\"|\") for x in d]' '" +
                   json + "'")
                      .c_str(),
                  "r");
  std::string read;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) read.append(buffer, n);
  EXPECT_EQ(pclose(p), 0) << r.out;
  EXPECT_EQ(read,
            "3\n合集,第1部 \"精选\".mkv|逗号,先生|alive\n=SUM(A1) 公式.txt|逗号,先生|alive\n"
            "已删除 合集.mkv|逗号,先生|dead\n");
}

// With --export, standard output stays empty and the count goes to standard error. The file opens
// with a UTF-8 byte order mark and ends each line in CRLF. Fields holding a comma or quote are
// wrapped in quotes, with inner quotes doubled. The last column is empty because --check was not
// given.
TEST_F(CommandLineExtras, ExportWritesTheWindowsCsv) {
  const std::string csv = dir + "/结果.csv";
  const Outcome r = Sarvoke("search --export '" + csv + "' --endpoints " + endpoints + " 合集");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "已将 2 条结果导出到“" + csv + "”。\n");
  EXPECT_EQ(FileText(csv), "\xEF\xBB\xBF文件名,文件大小,分享者,分享时间,下载次数,分享页地址,检查结果\r\n"
                           "\"合集,第1部 \"\"精选\"\".mkv\",1.5G,\"逗号,先生\",2013-05-01 10:00,12," +
                               SharePage("4001") +
                               ",\r\n"
                               "已删除 合集.mkv,2G,\"逗号,先生\",2013-05-01 10:02,5," +
                               SharePage("4003") + ",\r\n");

  // A file that cannot be written gives status 4, distinct from the usage and fetch statuses.
  const Outcome denied = Sarvoke("search --export /nonexistent/folder/x.csv --endpoints " + endpoints + " 合集");
  EXPECT_EQ(denied.status, 4);
  EXPECT_NE(denied.err.find("无法写入文件“/nonexistent/folder/x.csv”"), std::string::npos) << denied.err;
}

TEST_F(CommandLineExtras, DlinkToAria2PrintsTheDownloadIdOrWhyNot) {
  // The daemon runs in the test folder with the RPC secret "tok". If it does not come up, ready is
  // false and problem says why.
  sarvoke::test::Aria2Daemon aria2(dir, "tok");
  ASSERT_TRUE(aria2.ready) << aria2.problem;
  const std::string address = "--aria2 " + aria2.RpcAddress() + " ";
  const Outcome ok = Sarvoke("dlink --to aria2 " + address + "--aria2-secret tok '" + SharePage("4001") + "'");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out.size(), 17u) << ok.out;  // 16 hex digits and the line end
  const sarvoke::lab::Share* share = sarvoke::lab::FindShare(lab->Catalogue(), "4001", "4100");
  ASSERT_TRUE(share);
  // The download must reach the daemon's folder with exactly the bytes the lab serves for share
  // 4001.
  EXPECT_TRUE(aria2.FileArrives(sarvoke::lab::ShareFileContent(*share), 20000));

  // Every case prints nothing on standard output. Failures at run time give status 1, and refused
  // command lines give status 2.
  struct Case {
    const char* label;
    std::string args, says;
    int status;
  } cases[] = {
      {"a wrong token", "dlink --to aria2 " + address + "--aria2-secret nope '" + SharePage("4002") + "'",
       "密钥不对", 1},
      {"no daemon", "dlink --to aria2 --aria2 http://127.0.0.1:" + std::to_string(sarvoke::test::FreeLoopbackPort()) +
                        "/jsonrpc '" + SharePage("4002") + "'",
       "没有连接上 aria2", 1},
      {"a share without a link", "dlink --to aria2 " + address + "--aria2-secret tok '" + SharePage("4003") + "'",
       "该分享已失效", 1},
      {"link cannot send", "link --to aria2 http://a/b", "dlink --to aria2 does", 2},
      {"JSON or CSV, not both", "search --json --export x.csv word", "cannot go together", 2},
      {"aria2 options without --to aria2", "dlink --aria2 http://a/ '" + SharePage("4002") + "'",
       "go with --to aria2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome r = Sarvoke(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
