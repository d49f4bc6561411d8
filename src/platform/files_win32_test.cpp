// Files and folders through the wide Win32 calls: names beyond code page 936, whole-file replacement, the
// program's and the user's folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/test_folders.h"

namespace sarvoke {
namespace {

namespace fs = std::filesystem;

struct Scratch {
  std::string dir = MakeTestFolder("sarvoke-files");
  ~Scratch() { fs::remove_all(fs::u8path(dir)); }
};

TEST(WholeFiles, NamesInUtf8AreWrittenReplacedAndReadBack) {
  Scratch s;
  struct Row {
    const char* label;
    std::string name;  // UTF-8
  } rows[] = {{"ASCII", "plain.ini"},
              {"code page 936", "Sarvoke\xE9\x85\x8D\xE7\xBD\xAE.ini"},
              // Outside code page 936 (Hangul, an emoji): only the wide calls can name these.
              {"beyond code page 936", "\xED\x95\x9C\xEA\xB8\x80-\xF0\x9F\x98\x80.txt"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    const std::string path = s.dir + "\\" + r.name;
    EXPECT_FALSE(FileExists(path));
    ASSERT_TRUE(WriteWholeFile(path, std::string_view("first, and longer")));
    ASSERT_TRUE(WriteWholeFile(path, std::string_view("second")));  // over the old one
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(fs::exists(fs::u8path(path)));
    Bytes back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(std::string(back.begin(), back.end()), "second");
    EXPECT_EQ(ReadSmallFile(path, 6, back), SmallFileRead::Ok);
    EXPECT_EQ(ReadSmallFile(path, 5, back), SmallFileRead::TooLarge);
    EXPECT_TRUE(back.empty());
  }
  // Nothing is left beside the files: each replacement went through a new file that was moved over.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::u8path(s.dir)), fs::directory_iterator()), 3);
}

TEST(WholeFiles, WhatIsNoRegularFileIsSaidSo) {
  Scratch s;
  Bytes out;
  EXPECT_EQ(ReadSmallFile(s.dir + "\\missing.ini", 100, out), SmallFileRead::Missing);
  EXPECT_EQ(ReadSmallFile(s.dir + "\\no-folder\\missing.ini", 100, out), SmallFileRead::Missing);
  EXPECT_EQ(ReadSmallFile(s.dir, 100, out), SmallFileRead::NotRegular);
  EXPECT_EQ(ReadSmallFile("NUL", 100, out), SmallFileRead::NotRegular);  // a device
  EXPECT_FALSE(WriteWholeFile(s.dir + "\\no-folder\\x.ini", std::string_view("x")));
}

TEST(Folders, WritableFilesAndFolders) {
  Scratch s;
  const std::string file = s.dir + "\\a.ini";
  EXPECT_TRUE(IsWritableFolder(s.dir));
  EXPECT_FALSE(IsWritableFile(file));  // missing
  ASSERT_TRUE(WriteWholeFile(file, std::string_view("x")));
  EXPECT_TRUE(IsWritableFile(file));
  fs::permissions(fs::u8path(file), fs::perms::owner_write, fs::perm_options::remove);  // read-only
  EXPECT_FALSE(IsWritableFile(file));
  EXPECT_FALSE(IsWritableFile(s.dir));
  EXPECT_FALSE(IsWritableFolder(s.dir + "\\missing"));
  // The probe that tells a writable folder leaves nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::u8path(s.dir)), fs::directory_iterator()), 1);
  fs::permissions(fs::u8path(file), fs::perms::owner_write, fs::perm_options::add);
  const std::string nested = s.dir + "\\\xE9\x85\x8D\xE7\xBD\xAE\\Sarvoke";
  EXPECT_TRUE(MakeUserFolder(nested));
  EXPECT_TRUE(fs::is_directory(fs::u8path(nested)));
  EXPECT_TRUE(MakeUserFolder(nested));  // already there
}

TEST(Folders, TheProgramsTheTemporaryAndTheUsersOwn) {
  const std::string program = ProgramDirectory();
  EXPECT_TRUE(fs::exists(fs::u8path(program + "\\platform_tests.exe")));
  EXPECT_NE(program.back(), '\\');
  const std::string temp = TempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(fs::is_directory(fs::u8path(temp)));
  const std::string mine = PrivateTempFolder();
  EXPECT_EQ(mine, temp + "sarvoke\\");
  EXPECT_TRUE(fs::is_directory(fs::u8path(mine)));
  // The settings fall back to the roaming application data, where Windows keeps a user's settings.
  const UserFolders user = CurrentUserFolders();
  EXPECT_FALSE(user.appData.empty());
  EXPECT_TRUE(fs::is_directory(fs::u8path(user.appData)));
  EXPECT_TRUE(user.home.empty());
  EXPECT_TRUE(user.xdgConfigHome.empty());
}

}  // namespace
}  // namespace sarvoke
