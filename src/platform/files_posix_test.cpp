/*
 * Checks on POSIX that PrivateTempFolder makes its folder inside $XDG_RUNTIME_DIR, open to the
 * owner alone, and refuses a link put in that folder's place.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/test_folders.h"

namespace sarvoke {
namespace {

TEST(PrivateTempFolder, AFolderOfTheUsersOwnAndNoOtherOne) {
  const std::string runtime = MakeTestFolder("sarvoke-runtime");
  SetEnvironment("XDG_RUNTIME_DIR", runtime);
  EXPECT_EQ(PrivateTempFolder(), runtime + "/sarvoke/");
  EXPECT_EQ(std::filesystem::status(runtime + "/sarvoke").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // A link planted in its place is refused, not followed.
  std::filesystem::remove(runtime + "/sarvoke");
  std::filesystem::create_directory(runtime + "/elsewhere");
  std::filesystem::create_directory_symlink(runtime + "/elsewhere", runtime + "/sarvoke");
  // mkdir fails with EEXIST and lstat sees a link rather than a folder, so UsableFolder refuses
  // it, and nothing falls back to the shared temporary folder.
  EXPECT_EQ(PrivateTempFolder(), "");
  UnsetEnvironment("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace sarvoke
