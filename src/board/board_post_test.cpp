/*
 * Tests the parts of posting that need no mailbox: CheckBoardPost row by row on one app whose QQ
 * mode and rate gate each row sets, the shape of LocalTimeText, and both QQ service readers
 * against a local recording HTTP server. The service test points the current endpoints at that
 * server and restores the saved ones at its end, so later tests see the usual hosts.
 */
#include "board/board_post.h"

#include <gtest/gtest.h>

#include "net/endpoints.h"
#include "support/recording_http_server.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

// Rows that could fail two checks show which check runs first: "abcdefghij|" is 11 bytes and holds
// "|", yet it gets the reserved-characters message, because that check comes before the length
// check.
TEST(BoardPost, TheChecksInTheirOrder) {
  auto app = CreateApp(".");
  const Text reserved = "昵称和留言内容中不可以出现-、\\、|三个字符。";
  struct Row {
    const char* label;
    Text nickname, message;
    bool qq, allowed;
    Text says;
  } rows[] = {
      {"five Chinese characters", "一二三四五", "好", false, true, ""},
      {"six Chinese characters", "一二三四五六", "好", false, true, "昵称最多输入5个汉字或10个英文字母。"},
      {"ten letters", "abcdefghij", "好", false, true, ""},
      {"eleven letters", "abcdefghijk", "好", false, true, "昵称最多输入5个汉字或10个英文字母。"},
      {"blanks only", " \xA1\xA1 ", "好", false, true, "请输入昵称。"},
      {"the administrator", "管理员", "好", false, true, "请勿冒充管理员。"},
      {"the administrator with a blank before", " 管理员", "好", false, true, ""},
      {"a long nickname with |", "abcdefghij|", "好", false, true, reserved},
      {"a nickname with \\", "a\\b", "好", false, true, reserved},
      {"a trail byte 0x5C is no \\", "\x95\\", "好", false, true, ""},
      {"an empty message", "a", "", false, true, "请输入留言内容。"},
      {"a message of blanks", "a", "\xA1\xA1", false, true, "请输入留言内容。"},
      {"a message with -", "a", "a-b", false, true, reserved},
      {"60 bytes", "a", Text(60, 'x'), false, true, ""},
      {"61 bytes", "a", Text(61, 'x'), false, true, "留言内容最多输入30个汉字或60个英文字母。"},
      {"too soon", "a", "好", false, false, "您提交速度过快，请稍等一会儿再提交。"},
      {"QQ mode ignores the nickname box", "", "好", true, true, ""},
  };
  // Only qqMode and postAllowed change between rows. In QQ mode the nickname checks are skipped,
  // which is why an empty nickname passes.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    app->board.qqMode = r.qq;
    app->board.postAllowed = r.allowed;
    // CheckBoardPost compares the nickname with "管理员" exactly, so the row with a blank before it
    // passes.
    EXPECT_EQ(CheckBoardPost(*app, r.nickname, r.message), r.says);
  }
}

TEST(BoardPost, LocalTimeInTheServicesShape) {
  const Text t = LocalTimeText();
  // These positions hold only if each field has a fixed width: "2013-04-20 12:00:00" has 19 bytes,
  // with "-" at 4, the blank at 10 and ":" at 13.
  ASSERT_EQ(t.size(), 19u) << t;
  EXPECT_EQ(t[4], '-');
  EXPECT_EQ(t[10], ' ');
  EXPECT_EQ(t[13], ':');
}

// The QQ services' answers go into the board that every reader reads: an answer that is no time, or a
// nickname holding an entry's separators or a setting token's braces, must not forge an entry or set the
// board's settings, and no answer may grow the board without bound.
TEST(BoardPost, ServiceAnswersAreBoundedAndCarryNoSeparators) {
  RecordingHttpServer server;
  std::string timeAnswer, nickAnswer;
  server.Route("/cgi-bin/cgi_svrtime", [&](const RecordedRequest&) {
    return HttpReply{200, {}, timeAnswer};
  });
  server.Route("/fcg-bin/cgi_get_portrait.fcg", [&](const RecordedRequest&) {
    // In this reply the first `,"` is the one after the 1, so the text that FetchQqNickname takes
    // between it and the next quote is nickAnswer itself.
    return HttpReply{200, {}, "portraitCallBack({\"1\":[\"http://a/1\",1,\"" + nickAnswer + "\",0]})"};
  });
  const Endpoints saved = CurrentEndpoints();
  Endpoints e = saved;
  e.qqTimeHost = e.qqProfileHost = "127.0.0.1:" + std::to_string(server.Port());
  SetCurrentEndpoints(e);
  struct TimeRow {
    const char* label;
    std::string answer;
    Text want;
  } times[] = {
      {"the service's own shape", "2024-01-02 03:04:05\r\n", "2024-01-02 03:04:05"},
      {"slashes, a bare line feed at the end", "2013/4/20 12:00\n", "2013/4/20 12:00"},
      {"a forged entry and setting tokens", AnsiToUtf8("2024|伪造-假的留言\\2024|{条数}(1){置顶}(pwned)"),
       ""},
      {"markup", "<b>2024-01-02</b>", ""},
      {"a time followed by 30 MB", "2024-01-02 03:04:05" + std::string(30 << 20, '1'), ""},
      {"nothing", "", ""},
  };
  // The 30 MB answer fails before trimming because it is over 128 bytes, four times the 32-byte
  // limit. The markup fails at its first byte, which is no digit, and the forged entry fails at
  // its "|".
  for (const TimeRow& r : times) {
    SCOPED_TRACE(r.label);
    timeAnswer = r.answer;
    EXPECT_EQ(FetchServerTime(), r.want);
  }
  // A letter and 40 Chinese characters (81 bytes) keep the letter and 31 characters (63 bytes): the 32nd
  // would end at byte 65.
  std::string longChinese = "x", cutChinese = "x";
  for (int i = 0; i < 40; ++i) longChinese += "明";
  for (int i = 0; i < 31; ++i) cutChinese += "明";
  struct NickRow {
    const char* label;
    std::string answer;  // in code page 936, as the service sends it
    Text want;
  } nicks[] = {
      {"a plain nickname", "小明", "小明"},
      {"separators and token braces", "{条数}(1)-小\\明|{置顶}(x)", "条数(1)小明置顶(x)"},
      {"line breaks", "a\r\nb", "ab"},
      {"30 MB", std::string(30 << 20, 'x'), Text(64, 'x')},
      {"Chinese cut at a character's end", longChinese, cutChinese},
  };
  for (const NickRow& r : nicks) {
    SCOPED_TRACE(r.label);
    nickAnswer = r.answer;
    // The 30 MB nickname is cut to 256 bytes first, then stripped, then cut to 64, which leaves 64
    // "x".
    EXPECT_EQ(FetchQqNickname("1"), r.want);
  }
  SetCurrentEndpoints(saved);
}

}  // namespace
}  // namespace sarvoke
