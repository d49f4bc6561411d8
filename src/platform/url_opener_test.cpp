/*
 * Tests of OpenUrl's gate with the system's handler swapped for a recorder. SetUp installs a
 * handler that appends each handed-over UTF-8 text to handedOver_ and accepts it; TearDown
 * restores the system's handler with an empty function, so no later test inherits the recorder.
 * The cases check that the five exact prefixes pass unchanged, that every other text is refused
 * before any handler runs, and that the handler's answer becomes OpenUrl's result.
 */
#include "platform/url_opener.h"

#include <gtest/gtest.h>

namespace sarvoke {
namespace {

class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUrlHandler([this](const std::string& utf8) {
      handedOver_.push_back(utf8);
      return true;
    });
  }
  void TearDown() override { SetUrlHandler(nullptr); }
  std::vector<std::string> handedOver_;
};

TEST_F(OpenUrlTest, TheFiveSchemesAreHandedOverInUtf8) {
  struct Row {
    Text address;
    std::string want;
  } rows[] = {
      {"http://pan.baidu.com/share/link?shareid=1&uk=2", "http://pan.baidu.com/share/link?shareid=1&uk=2"},
      {"https://d.pcs.baidu.com/file/a?fid=1", "https://d.pcs.baidu.com/file/a?fid=1"},
      {"thunder://QUFodHRwOi8vYS9iWlo=", "thunder://QUFodHRwOi8vYS9iWlo="},
      {"Flashget://W0ZMQVNIR0VUXWh0dHA6Ly9hL2JbRkxBU0hHRVRd&1926",
       "Flashget://W0ZMQVNIR0VUXWh0dHA6Ly9hL2JbRkxBU0hHRVRd&1926"},
      {"qqdl://aHR0cDovL2EvYg==", "qqdl://aHR0cDovL2EvYg=="},
      {"http://a/文件.txt", "http://a/\xE6\x96\x87\xE4\xBB\xB6.txt"},
      {"http://a/$(id);`id`|x", "http://a/$(id);`id`|x"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.address);
    // Cleared for each row, so the size check counts only this row's hand-over.
    handedOver_.clear();
    EXPECT_TRUE(OpenUrl(r.address));
    ASSERT_EQ(handedOver_.size(), 1u);
    EXPECT_EQ(handedOver_[0], r.want);
  }
}

TEST_F(OpenUrlTest, EverythingElseIsRefused) {
  const Text rows[] = {
      "",
      "转换失败",
      "file:///etc/passwd",
      "/usr/bin/xterm",
      "xterm",
      "javascript:alert(1)",
      "mailto:a@b",
      "ftp://h/x",
      " http://h/",  // a blank ahead
      "HTTP://h/",   // the prefixes are compared exactly
      "flashget://x",
      "Thunder://x",
      "http:/h",
      "thunder:x",
      "qqdl//x",
      "smb://h/share",
  };
  for (const Text& address : rows) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(OpenUrl(address));
  }
  // Nothing was recorded for any row: each refusal happened before the handler was called.
  EXPECT_TRUE(handedOver_.empty());
}

TEST_F(OpenUrlTest, TheHandlersAnswerIsTheResult) {
  // Replaces the recorder for this test only; TearDown still restores the system's handler.
  SetUrlHandler([](const std::string&) { return false; });
  EXPECT_FALSE(OpenUrl("http://h/"));
}

}  // namespace
}  // namespace sarvoke
