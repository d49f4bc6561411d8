// Where the settings file lives on Windows: beside a copy of the program unpacked in a folder of its own,
// else in the user's roaming application data, in the same file name and format.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_window.h"
#include "app/settings.h"
#include "platform/files.h"
#include "support/test_folders.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

namespace fs = std::filesystem;

struct Places {
  std::string root = MakeTestFolder("sarvoke-folder");
  std::string program = root + "\\Program Files\\Sarvoke";
  std::string appData = root + "\\AppData\\Roaming";
  Places() {
    fs::create_directories(fs::u8path(program));
    fs::create_directories(fs::u8path(appData));
  }
  ~Places() {
    std::error_code ec;
    fs::remove_all(fs::u8path(root), ec);
  }
};

TEST(SettingsFolder, BesideTheProgramWhenItsFileIsWritableThereElseInTheApplicationData) {
  Places p;
  const UserFolders user{.appData = p.appData};
  const std::string roaming = p.appData + "\\Sarvoke";
  // Without a file beside the program (an installed copy) the user's own folder is chosen.
  EXPECT_EQ(ChooseSettingsFolder(p.program, user), roaming);
  // A trailing separator of the folder the system gave changes nothing.
  EXPECT_EQ(ChooseSettingsFolder(p.program, UserFolders{.appData = p.appData + "\\"}), roaming);
  // A copy unpacked with its file keeps it where it is.
  ASSERT_TRUE(WriteWholeFile(SettingsFilePath(p.program), std::string_view("[配置]\r\n")));
  EXPECT_EQ(SettingsFilePath(p.program), p.program + "\\Sarvoke\xE9\x85\x8D\xE7\xBD\xAE.ini");
  EXPECT_EQ(ChooseSettingsFolder(p.program, user), p.program);
  // A read-only file (as an installer leaves it) sends the settings to the user's folder.
  fs::permissions(fs::u8path(SettingsFilePath(p.program)), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(ChooseSettingsFolder(p.program, user), roaming);
  // This user's folders come from the system.
  EXPECT_EQ(SettingsFolder(), ChooseSettingsFolder(ProgramDirectory(), CurrentUserFolders()));
  EXPECT_FALSE(CurrentUserFolders().appData.empty());
}

TEST(SettingsFolder, TheApplicationDataFolderIsMadeAtStartAndTheSettingsComeBack) {
  Places p;
  const std::string folder = ChooseSettingsFolder(p.program, UserFolders{.appData = p.appData});
  ASSERT_FALSE(fs::exists(fs::u8path(folder)));
  WindowModel w;
  EXPECT_EQ(LoadSettings(w, folder), "");
  EXPECT_TRUE(fs::is_directory(fs::u8path(folder)));
  w.SetText("编辑框1", "周杰伦");
  w.SetSelected("组合框1", 1);
  SaveSettings(w, folder);
  Bytes file;
  ASSERT_TRUE(ReadWholeFile(SettingsFilePath(folder), file));
  EXPECT_EQ(TextFromBytes(file),
            "[配置]\r\n关键词=周杰伦\r\n屏蔽词=\"" + Text(kDefaultBlockedWords) + "\"\r\n每页条数=1\r\n");
  WindowModel again;
  EXPECT_EQ(LoadSettings(again, folder), "");
  EXPECT_EQ(again.GetText("编辑框1"), "周杰伦");
  EXPECT_EQ(again.GetSelected("组合框1"), 1);
}

}  // namespace
}  // namespace sarvoke
