// The board as a Windows program under Wine against a native lab's real mail servers (Dovecot and an
// SMTP server on loopback, which Windows lacks): a refresh reads the seeded board through POP3 and GMime,
// a post goes out through SMTP and is read back, its Chinese text unchanged. The lab is started by
// tests/windows/with_native_mail_lab, which names its endpoints file in SARVOKE_LAB_ENDPOINTS.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "board/board_post.h"
#include "net/endpoints.h"
#include "platform/files.h"
#include "support/test_folders.h"

namespace sarvoke {
namespace {

class BoardOverNativeMail : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* endpoints = std::getenv("SARVOKE_LAB_ENDPOINTS");
    if (!endpoints) GTEST_SKIP() << "no native lab: run through tests/windows/with_native_mail_lab";
    bool ok = false;
    const Endpoints e = LoadEndpointsFile(endpoints, &ok);
    ASSERT_TRUE(ok) << endpoints;
    ASSERT_FALSE(e.mailPop3Host.empty()) << "the lab runs no mailbox";
    SetCurrentEndpoints(e);
    dir = MakeTestFolder("sarvoke-board-mail");
    app = CreateApp(dir);
    app->workersAtStart = false;
    app->boardFolder = dir + "/";
    view = AttachHeadlessView(app->window);
    app->window.Fire(Text(kMainWindow), Event::Created);
  }
  void TearDown() override {
    if (app) ProgramExit(*app);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // Presses a board button and waits until the worker it starts has ended.
  void Press(const char* button) {
    ASSERT_TRUE(app->window.Fire(button, Event::Clicked));
    for (int i = 0; i < 1500 && app->workersRunning > 0; ++i) usleep(20000);
    ASSERT_EQ(app->workersRunning, 0);
  }
  Text Page() {
    Bytes b;
    ReadWholeFile(dir + "/lyb.html", b);
    return Text(b.begin(), b.end());
  }

  std::string dir;
  std::shared_ptr<App> app;
  std::shared_ptr<HeadlessView> view;
};

TEST_F(BoardOverNativeMail, ARefreshReadsTheBoardAndAPostIsReadBack) {
  Press("Velmora留言系统按钮14");
  EXPECT_TRUE(RecordedMessages(*view).empty());
  ASSERT_EQ(app->board.entries.size(), 12u);
  EXPECT_EQ(app->board.settings.pinnedText, "欢迎留言");
  EXPECT_NE(
      Page().find(
          ">12</font>.<font color=#000000>小李</font>的评论：<font color=#000000>今天又来看看有没有新留言"),
      Text::npos);
  EXPECT_TRUE(FileExists(dir + "/zd.jpg"));

  app->window.SetText("Velmora留言系统编辑框14", "小张");
  app->window.SetText("Velmora留言系统编辑框15", "来自Windows的留言\x95\x5C字");
  Press("Velmora留言系统按钮13");
  EXPECT_EQ(RecordedMessages(*view), std::vector<Text>{Text(kPostSucceeded)});
  ASSERT_EQ(app->board.entries.size(), 13u);
  EXPECT_EQ(app->board.entries[0].nickname, "小张");
  EXPECT_EQ(app->board.entries[0].content, "来自Windows的留言\x95\x5C字");
  EXPECT_EQ(app->board.entries[0].time.size(), 19u);
  EXPECT_EQ(app->board.entries[12].nickname, "管理员");
}

}  // namespace
}  // namespace sarvoke
