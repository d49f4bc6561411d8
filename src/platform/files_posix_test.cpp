#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

namespace sarvoke {
namespace {

TEST(PrivateTempFolder, AFolderOfTheUsersOwnAndNoOtherOne) {
  char tmpl[] = "/tmp/sarvoke-runtime-XXXXXX";
  const std::string runtime = mkdtemp(tmpl);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(PrivateTempFolder(), runtime + "/sarvoke/");
  EXPECT_EQ(std::filesystem::status(runtime + "/sarvoke").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // A link planted in its place is refused, not followed.
  std::filesystem::remove(runtime + "/sarvoke");
  std::filesystem::create_directory(runtime + "/elsewhere");
  std::filesystem::create_directory_symlink(runtime + "/elsewhere", runtime + "/sarvoke");
  EXPECT_EQ(PrivateTempFolder(), "");
  unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace sarvoke
