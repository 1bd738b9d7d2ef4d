#include "platform/program_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/temp_folder.h"

namespace tavisto {
namespace {

TEST(ProgramFolderTest, AWritableExecutableFolderIsTheProgramFolder) {
  TempFolder folder;
  ProgramFiles files = programFilesFor(folder / "tavisto", "/unused", "/unused");
  EXPECT_EQ(files.folder, folder.path());
  EXPECT_EQ(files.settingsFile, folder / "tavisto.ini");
  EXPECT_EQ(programFilesFor(folder / "tavisto.bin", nullptr, nullptr).settingsFile, folder / "tavisto.ini");
}

TEST(ProgramFolderTest, AnUnwritableFolderGivesThePerUserDataFolder) {
  // Root may write anywhere, so the installed case is a folder that cannot be written at all.
  TempFolder home;
  ProgramFiles files = programFilesFor("/no/such/bin/tavisto", (home / "data").c_str(), "/unused");
  EXPECT_EQ(files.folder, home / "data/tavisto/");
  EXPECT_EQ(files.settingsFile, home / "data/tavisto/tavisto.ini");
  struct stat info;
  ASSERT_EQ(::stat((home / "data/tavisto").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Without XDG_DATA_HOME (or with a relative one) the data folder is ~/.local/share.
  for (const char* xdg : {static_cast<const char*>(nullptr), "relative/path"}) {
    files = programFilesFor("/no/such/bin/tavisto", xdg, home.path().c_str());
    EXPECT_EQ(files.folder, home / ".local/share/tavisto/");
    EXPECT_TRUE(home.exists(".local/share/tavisto"));
  }
}

}  // namespace
}  // namespace tavisto
