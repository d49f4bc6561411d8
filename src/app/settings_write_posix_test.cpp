// Settings on a system whose file-size limit can make a write fail half-way (setrlimit).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "app/settings.h"
#include "platform/files.h"
#include "support/test_folders.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

struct RunDirectory {
  std::string path = MakeTestFolder("sarvoke-app");
  ~RunDirectory() { std::filesystem::remove_all(path); }
  std::string Settings() const { return SettingsFilePath(path); }
};

Bytes ReadBack(const std::string& path) {
  Bytes b;
  ReadWholeFile(path, b);
  return b;
}

// The file is written whole beside itself and renamed over: a write that fails half-way (here the disk
// "fills" at 16 bytes) leaves the old file as it was, and no scrap behind.
TEST(Settings, AFailedWriteLeavesTheOldFile) {
  RunDirectory dir;
  const Text old = "[配置]\r\n关键词=old\r\n";
  ASSERT_TRUE(WriteWholeFile(dir.Settings(), old));
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &small);
  WindowModel w;
  w.SetText("编辑框1", "a much longer search word than sixteen bytes");
  SaveSettings(w, dir.path);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(TextFromBytes(ReadBack(dir.Settings())), old);
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);
  // And when it can be written, the whole new file stands there.
  SaveSettings(w, dir.path);
  EXPECT_NE(TextFromBytes(ReadBack(dir.Settings())).find("a much longer"), Text::npos);
}

}  // namespace
}  // namespace sarvoke
