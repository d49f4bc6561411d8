/*
 * Tests the list of downloads handed to aria2 and the table built from aria2's answers, with no
 * daemon running. It covers parsing and writing the tab-separated list, trimming and replacing
 * entries in the file, the status request, turning answers into rows and columns, and the size and
 * time texts. ParseDownloadList and DownloadListText are checked as a round trip. Each file test
 * runs in its own folder, which is removed on teardown, and each table test hands
 * ReadDownloadTableAnswer an HttpBatchAnswer built by hand.
 */
#include "share/download_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/files.h"
#include "search/result_sort.h"
#include "share/json_text.h"
#include "support/test_folders.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

// Valid download ids of 16 hex digits; kGidC mixes upper and lower case, and it reads back in the
// round trip below, so parsing accepts either case.
constexpr const char* kGidA = "2089b05ecca3d829";
constexpr const char* kGidB = "00000000000000ff";
constexpr const char* kGidC = "abcdefABCDEF0123";

// Stands for a daemon that replied with `status` and `body`; the body's bytes are copied into the
// answer.
HttpBatchAnswer Answered(std::string body, int status = 200) {
  HttpBatchAnswer a;
  a.answered = true;
  a.status = status;
  a.body = Bytes(body.begin(), body.end());
  return a;
}

// Gives the ids in order, so one EXPECT_EQ shows which lines survived parsing.
std::vector<Text> Gids(const std::vector<HandedDownload>& list) {
  std::vector<Text> out;
  for (const HandedDownload& d : list) out.push_back(d.gid);
  return out;
}

// Each case mixes readable lines with a damaged one. A time of -5 and an empty name are accepted;
// the cut line has only three fields, so it is dropped; 15 digits or a non-hex digit is no id; a
// word or nothing is no time; a line of four empty fields has no id.
TEST(DownloadList, ADamagedLineLosesOnlyItself) {
  const std::string good = std::string(kGidA) + "\tsong.mp3\thttp://h/share/link?shareid=1\t1700000000\n";
  struct Row {
    const char* label;
    std::string text;
    std::vector<Text> gids;
  } rows[] = {
      {"a list as written", good + kGidB + "\t\thttp://h/s\t-5\n", {kGidA, kGidB}},
      {"a heading, a blank line and CR LF",
       "# heading\n\n" + good + kGidB + "\t\thttp://h/s\t1\r\n",
       {kGidA, kGidB}},
      {"a last line cut short by a crash", good + kGidB + "\tname\thttp://h/s", {kGidA}},
      {"a field too many", std::string(kGidB) + "\ta\tb\t1\textra\n" + good, {kGidA}},
      {"a download id that is none",
       std::string("2089b05ecca3d82\tn\tu\t1\n") + "2089b05ecca3d82x\tn\tu\t1\n" + good,
       {kGidA}},
      {"a time that is none",
       std::string(kGidB) + "\tn\tu\tyesterday\n" + kGidC + "\tn\tu\t\n" + good,
       {kGidA}},
      {"bytes of nothing in particular", "\x01\x02\xff\xfe\n" + good + "\t\t\t\n", {kGidA}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(Gids(ParseDownloadList(r.text)), r.gids);
  }
  // The good line parsed alone checks every field, not only the id.
  const std::vector<HandedDownload> list = ParseDownloadList(good);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "song.mp3");
  EXPECT_EQ(list[0].shareUrl, "http://h/share/link?shareid=1");
  EXPECT_EQ(list[0].handedAt, 1700000000);
}

// In the third entry, the tab, CR and LF in the name each become a space, so "a\tb\r\nc" reads
// back as "a b  c" with two spaces; only the first two entries are compared field by field.
TEST(DownloadList, WhatIsWrittenReadsBackWithBreaksInFieldsMadeSpaces) {
  const std::vector<HandedDownload> list = {
      {kGidA, "周杰伦 - 青花瓷.mp3", "http://h/share/link?shareid=1010&uk=2004", 1700000000},
      {kGidB, "", "http://h/s", 0},
      {kGidC, "a\tb\r\nc", "http://h/s?\nx", 42},
  };
  const std::string text = DownloadListText(list);
  // The name's UTF-8 form must appear in the written text, so the file is UTF-8 whatever encoding
  // Text holds.
  EXPECT_NE(text.find(AnsiToUtf8("周杰伦 - 青花瓷.mp3")), std::string::npos);  // UTF-8 in the file
  const std::vector<HandedDownload> back = ParseDownloadList(text);
  ASSERT_EQ(back.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].gid, list[i].gid);
    EXPECT_EQ(back[i].name, list[i].name);
    EXPECT_EQ(back[i].shareUrl, list[i].shareUrl);
    EXPECT_EQ(back[i].handedAt, list[i].handedAt);
  }
  EXPECT_EQ(back[2].name, "a b  c");
  EXPECT_EQ(back[2].shareUrl, "http://h/s? x");
}

// Each test gets a fresh folder from MakeTestFolder, and TearDown deletes it with everything in
// it.
class DownloadListFile : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir = MakeTestFolder("sarvoke-download-list");
};

// 499 entries are written straight to the file, then ids 499 to 502 are recorded, making 503. The
// list is trimmed to 500 by dropping ids 0 to 2, so the front is id 3 and the back is 502, which
// is 0x1f6. Recording id 3 again moves it from the front to the end, leaving id 4 in front.
TEST_F(DownloadListFile, KeepsTheLatestDownloadsAndForgetsOnRequest) {
  EXPECT_TRUE(ReadDownloadList(dir).empty());
  auto gidOf = [](int i) {
    char gid[17];
    // "%016x" pads to the id's 16 lowercase hex digits, e.g. 502 gives "00000000000001f6".
    std::snprintf(gid, sizeof gid, "%016x", i);
    return Text(gid);
  };
  std::vector<HandedDownload> full;
  for (int i = 0; i < 499; ++i) full.push_back({gidOf(i), "", "http://h/s", i});
  // The 499 entries are written in one go instead of 499 record calls.
  ASSERT_TRUE(WriteWholeFile(DownloadListPath(dir), DownloadListText(full)));
  for (int i = 499; i < 503; ++i) ASSERT_TRUE(RecordHandedDownload(dir, {gidOf(i), "", "http://h/s", i}));
  std::vector<HandedDownload> list = ReadDownloadList(dir);
  ASSERT_EQ(list.size(), kDownloadListLimit);
  EXPECT_EQ(list.front().gid, "0000000000000003");
  EXPECT_EQ(list.back().gid, "00000000000001f6");
  // Handed over again: one entry, at the end.
  ASSERT_TRUE(RecordHandedDownload(dir, {"0000000000000003", "again", "http://h/s", 9}));
  list = ReadDownloadList(dir);
  ASSERT_EQ(list.size(), kDownloadListLimit);
  EXPECT_EQ(list.back().name, "again");
  EXPECT_EQ(list.front().gid, "0000000000000004");

  // Forgetting an id that is absent still returns true, as the second call shows; afterwards the
  // back is 0x1f6 again and one entry fewer remains.
  EXPECT_TRUE(ForgetHandedDownload(dir, "0000000000000003"));
  EXPECT_TRUE(ForgetHandedDownload(dir, "0000000000000003"));  // not there: nothing to do
  list = ReadDownloadList(dir);
  EXPECT_EQ(list.size(), kDownloadListLimit - 1);
  EXPECT_EQ(list.back().gid, "00000000000001f6");
  // An id that is not 16 hex digits is refused: RecordHandedDownload returns false.
  EXPECT_FALSE(RecordHandedDownload(dir, {"not-a-gid", "", "", 0}));
}

// The file holds two good lines, a garbage line and a last line of only three fields; reading
// keeps A and B. Recording C then writes a list of all three readable entries.
TEST_F(DownloadListFile, ADamagedLineInTheFileIsDroppedAndTheOthersKept) {
  const std::string path = DownloadListPath(dir);
  ASSERT_TRUE(WriteWholeFile(path, std::string(kGidA) + "\ta\thttp://h/1\t1\n" + "garbage\xff\n" + kGidB +
                                       "\tb\thttp://h/2\t2\n" + kGidC + "\tc\thttp://h/3"));
  EXPECT_EQ(Gids(ReadDownloadList(dir)), (std::vector<Text>{kGidA, kGidB}));
  ASSERT_TRUE(RecordHandedDownload(dir, {kGidC, "c", "http://h/3", 3}));
  EXPECT_EQ(Gids(ReadDownloadList(dir)), (std::vector<Text>{kGidA, kGidB, kGidC}));
}

// Something at the list's path that cannot be read as the list makes both changes fail instead of
// writing over it, and reading gives no downloads.
TEST_F(DownloadListFile, AListThatCannotBeReadIsNotWrittenOver) {
  MakeSpecialFile(DownloadListPath(dir));
  EXPECT_FALSE(RecordHandedDownload(dir, {kGidA, "", "http://h/s", 1}));
  EXPECT_FALSE(ForgetHandedDownload(dir, kGidA));
  EXPECT_TRUE(ReadDownloadList(dir).empty());
}

// The secret holds a quote, so the token must come through the JSON escaping intact. Each
// tellStatus call carries the token, the id and the keys the table needs. With no secret, the
// token parameter is left out, leaving two parameters.
TEST(DownloadTable, TheRequestAsksForEveryDownloadInOneCallWithTheToken) {
  Aria2Endpoint e;
  e.secret = "s\"cret";
  const std::vector<HandedDownload> list = {{kGidA, "", "", 0}, {kGidB, "", "", 0}};
  JsonValue v;
  ASSERT_TRUE(ParseJson(Aria2StatusRequest(e, list, "id-7"), v));
  EXPECT_EQ(v.Member("method")->text, "system.multicall");
  EXPECT_EQ(v.Member("id")->text, "id-7");
  const JsonValue& calls = v.Member("params")->items.at(0);
  ASSERT_EQ(calls.items.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls.items[i].Member("methodName")->text, "aria2.tellStatus");
    const auto& params = calls.items[i].Member("params")->items;
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].text, "token:s\"cret");
    EXPECT_EQ(params[1].text, list[i].gid);
    std::vector<std::string> keys;
    for (const JsonValue& k : params[2].items) keys.push_back(k.text);
    for (const char* k : {"gid", "status", "totalLength", "completedLength", "downloadSpeed", "files", "dir",
                          "errorCode", "errorMessage"})
      EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
  }
  e.secret.clear();
  ASSERT_TRUE(ParseJson(Aria2StatusRequest(e, list, "x"), v));
  EXPECT_EQ(v.Member("params")->items.at(0).items.at(0).Member("params")->items.size(), 2u);
}

// aria2's answer to tellStatus of one download, as system.multicall wraps it: in an array of one.
std::string Slot(const std::string& status, const std::string& total, const std::string& done,
                 const std::string& speed, const std::string& files, const std::string& more = "") {
  // Every slot carries the same dir, which is what the folder check at the end expects; `more` is
  // added after files, e.g. the error fields.
  return R"([{"gid":"x","status":")" + status + R"(","totalLength":")" + total + R"(","completedLength":")" +
         done + R"(","downloadSpeed":")" + speed + R"(","dir":"/home/a/Downloads","files":)" + files + more +
         "}]";
}

// Six downloads, but the answer has five slots, and the fourth slot is an error object.
TEST(DownloadTable, EachSlotOfTheAnswerIsARow) {
  const std::vector<HandedDownload> list = {
      {kGidA, "青花瓷.mp3", "http://h/share/link?shareid=1", 1},
      {kGidB, "", "http://h/share/link?shareid=2", 2},
      {kGidC, "", "http://h/share/link?shareid=3", 3},
      {"0000000000000001", "", "http://h/share/link?shareid=4", 4},
      {"0000000000000002", "", "http://h/share/page", 5},
      {"0000000000000003", "", "http://h/share/page", 6},
  };
  // Row 1: 262144 of 1048576 bytes at 65536 B/s gives 25% and (1048576-262144)/65536 = 12 s, shown
  // as "0:12". Row 2: total 0, so size and percent are "-", and the name comes from aria2's path.
  // Row 3: the path is empty, so the name is the URI's last part without its query, "1006". Row 4:
  // the error slot makes it Gone, named from the share URL with its query kept. Row 5: complete
  // with 2048 bytes gives 100%. Row 6 has no slot.
  const std::string answer =
      R"({"id":"1","jsonrpc":"2.0","result":[)" +
      Slot("active", "1048576", "262144", "65536", R"([{"path":"/home/a/Downloads/song.mp3"}])") + "," +
      Slot("paused", "0", "0", "0", R"([{"path":"/d/\u4e2d.bin"}])") + "," +
      Slot("error", "100", "10", "0", R"([{"path":"","uris":[{"uri":"http://h/file/1006?fid=1"}]}])",
           R"(,"errorCode":"3","errorMessage":"Resource not found")") +
      "," + R"({"code":1,"message":"GID 0000000000000001 is not found"})" + "," +
      Slot("complete", "2048", "2048", "0", "[]") + "]}";
  const DownloadTable t = ReadDownloadTableAnswer(Aria2Endpoint{}, list, Answered(answer));
  ASSERT_TRUE(t.ok) << AnsiToUtf8(t.message);
  ASSERT_EQ(t.rows.size(), list.size());
  struct Expected {
    const char* label;
    DownloadState state;
    std::vector<Text> columns;
  } expected[] = {
      {"running: the listed name",
       DownloadState::Active,
       {"青花瓷.mp3", "1M", "256K", "25%", "64K/s", "0:12", "下载中"}},
      {"paused: the name of aria2's file",
       DownloadState::Paused,
       {"中.bin", "-", "0B", "-", "-", "-", "已暂停"}},
      {"failed, no file yet: the address's last part",
       DownloadState::Error,
       {"1006", "100B", "10B", "10%", "-", "-", "出错：Resource not found"}},
      {"an error in its slot: aria2 no longer knows it",
       DownloadState::Gone,
       {"link?shareid=4", "-", "0B", "-", "-", "-", "已移除"}},
      {"complete, no files: the share page's last part",
       DownloadState::Complete,
       {"page", "2K", "2K", "100%", "-", "-", "已完成"}},
      {"no slot at all", DownloadState::Gone, {"page", "-", "0B", "-", "-", "-", "已移除"}},
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(expected[i].label);
    const DownloadRow& r = t.rows[i];
    EXPECT_EQ(r.gid, list[i].gid);
    EXPECT_EQ(r.shareUrl, list[i].shareUrl);
    EXPECT_EQ(r.state, expected[i].state);
    EXPECT_EQ(DownloadRowColumns(r), expected[i].columns);
  }
  // 262144 / 1048576 = 0.25.
  EXPECT_DOUBLE_EQ(t.rows[0].progress, 0.25);
  EXPECT_EQ(t.rows[0].secondsLeft, 12);
  EXPECT_EQ(t.rows[0].folder, "/home/a/Downloads");
}

// Each answer that gives no table must have no rows and a message starting with the expected
// words. Only a prefix is compared: the no-daemon message ends with a line break, so more text
// follows it.
TEST(DownloadTable, AnAnswerThatGivesNoTableSaysWhy) {
  Aria2Endpoint e;
  e.address = "http://127.0.0.1:6800/jsonrpc";
  const std::vector<HandedDownload> list = {{kGidA, "", "", 0}, {kGidB, "", "", 0}};
  HttpBatchAnswer refused;
  refused.failure = "连接被拒绝";
  struct Row {
    const char* label;
    HttpBatchAnswer answer;
    Text starts;
  } rows[] = {
      {"no daemon", refused,
       "aria2 未运行：请先启动 aria2c --enable-rpc（地址 http://127.0.0.1:6800/jsonrpc）\n"},
      {"a wrong token, said in every slot",
       Answered(
           R"({"id":"1","result":[{"code":1,"message":"Unauthorized"},{"code":1,"message":"Unauthorized"}]})"),
       "aria2（http://127.0.0.1:6800/jsonrpc）拒绝了请求：密钥不对"},
      {"a web page", Answered("<html>no</html>", 404),
       "这个地址（http://127.0.0.1:6800/jsonrpc）的回答不是 aria2"},
      {"an error for the whole call",
       Answered(R"({"id":"1","error":{"code":1,"message":"No such method"}})", 400),
       "aria2 没有回答下载任务的状态：No such method"},
      {"a result that is no list", Answered(R"({"id":"1","result":"OK"})"), "这个地址（"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    const DownloadTable t = ReadDownloadTableAnswer(e, list, r.answer);
    EXPECT_FALSE(t.ok);
    EXPECT_TRUE(t.rows.empty());
    EXPECT_EQ(t.message.substr(0, r.starts.size()), r.starts) << AnsiToUtf8(t.message);
  }
}

// Sizes are in units of 1024. 1048575 shows as "1M" and 3<<40 as "3T". Below 100 in a unit there
// is one decimal, as in "4.8M", and none from 100 up, as in "707M". SizeInBytes must read each
// text back within 5% plus one byte.
TEST(DownloadTable, SizesReadBackAsTheResultListReadsThem) {
  struct Row {
    std::int64_t bytes;
    Text text;
  } rows[] = {
      {0, "0B"},           {1023, "1023B"},
      {1024, "1K"},        {1536, "1.5K"},
      {5033164, "4.8M"},   {13107200, "12.5M"},
      {741343232, "707M"}, {2254857830, "2.1G"},
      {1048575, "1M"},     {std::int64_t{3} << 40, "3T"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bytes);
    EXPECT_EQ(SizeText(r.bytes), r.text);
    const std::int64_t back = SizeInBytes(SizeText(r.bytes));
    EXPECT_LE(std::abs(double(back - r.bytes)), 0.05 * double(r.bytes) + 1);
  }
}

// Hours are not wrapped at 24: 90061 s is 25 h 1 min 1 s.
TEST(DownloadTable, TimeLeftAsClockText) {
  struct Row {
    std::int64_t seconds;
    Text text;
  } rows[] = {{-1, "-"}, {0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {3600, "1:00:00"}, {90061, "25:01:01"}};
  for (const Row& r : rows) EXPECT_EQ(DurationText(r.seconds), r.text) << r.seconds;
}

}  // namespace
}  // namespace sarvoke
