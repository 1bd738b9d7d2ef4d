#include "platform/directory.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/testing/file_flags.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

// What would stop a move is told before the move: an immutable or append-only file, a file in
// an immutable folder, an immutable folder to move into. Nothing stops a plain file, a link or
// a path that names nothing. Each flagged case is confirmed by the move it predicts failing.
TEST(MovableErrorTest, TellsTheFlagsThatStopAMove) {
  struct Case {
    const char* name;
    const char* flagged;  // the entry that gets the flag
    int flag;
    const char* asked;  // the path asked about
    const char* moveFrom;
    const char* moveTo;
  };
  const Case cases[] = {
      {"an immutable file", "f", FS_IMMUTABLE_FL, "f", "f", "g"},
      {"an append-only file", "f", FS_APPEND_FL, "f", "f", "g"},
      {"a file in an immutable folder", "sub", FS_IMMUTABLE_FL, "sub/inner", "sub/inner", "g"},
      {"an immutable folder to move into", "sub", FS_IMMUTABLE_FL, "sub/", "f", "sub/f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write("f", "f");
    folder.makeFolder("sub");
    folder.write("sub/inner", "inner");
    EXPECT_EQ(movableError(folder / c.asked), 0);
    const FileFlag flag(folder / c.flagged, c.flag);
    if (!flag.set()) GTEST_SKIP() << "the file system of " << folder.path() << " keeps no inode flags";
    EXPECT_EQ(movableError(folder / c.asked), EPERM);
    EXPECT_NE(::rename((folder / c.moveFrom).c_str(), (folder / c.moveTo).c_str()), 0);
  }
  TempFolder folder;
  folder.write("plain", "p");
  std::filesystem::create_symlink("/no/such/target", folder / "link");
  for (const char* name : {"plain", "link", "missing", ""}) EXPECT_EQ(movableError(folder / name), 0) << name;
}

// A folder the process may not write in stops a move out of it and into it. Root may write
// anywhere, so this holds only for other users.
TEST(MovableErrorTest, TellsAFolderThatMayNotBeWritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write in any folder";
  TempFolder folder;
  folder.makeFolder("sub");
  folder.write("sub/inner", "inner");
  std::filesystem::permissions(folder / "sub", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(movableError(folder / "sub/inner"), EACCES);
  EXPECT_EQ(movableError(folder / "sub/"), EACCES);
  std::filesystem::permissions(folder / "sub", std::filesystem::perms::owner_all);
  EXPECT_EQ(movableError(folder / "sub/inner"), 0);
}

TEST(IsLinkTest, TellsALinkItselfNeverItsTarget) {
  TempFolder folder;
  folder.makeFolder("real");
  std::filesystem::create_directory_symlink(folder / "real", folder / "link");
  EXPECT_TRUE(isLink(folder / "link"));
  EXPECT_FALSE(isLink(folder / "real"));
  EXPECT_FALSE(isLink(folder / "missing"));
  EXPECT_TRUE(isDirectory(folder / "link"));
}

}  // namespace
}  // namespace tavisto
