/*
 * Compares the probe's answers with lstat on real files, walking through more folders than it has
 * slots so that entries are displaced and opened again.
 */
#include "platform/path_probe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testing/temp_folder.h"

namespace tavisto {
namespace {

using State = PathFacts::State;

// lstat describes a link itself, which matches how look treats the last name.
struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(PathProbeTest, TellsWhatIsThereWithoutFollowingLinksAcrossManyFolders) {
  TempFolder folder;
  folder.makeFolder("one");
  folder.makeFolder("two");
  folder.makeFolder("three");
  folder.write("one/file", "x");
  ASSERT_EQ(::link((folder / "one/file").c_str(), (folder / "two/hard link").c_str()), 0);
  // The target does not exist, so a lookup that followed the link would not find it Present.
  ASSERT_EQ(::symlink("nowhere", (folder / "three/dangling").c_str()), 0);
  const std::unique_ptr<PathProbe> probe = openFolderProbe();
  const struct stat file = statOf(folder / "one/file");
  const struct stat one = statOf(folder / "one");
  // Folders in turn, more than the probe keeps open, and back again.
  for (int round = 0; round < 2; ++round) {
    // Each round asks about five folders with two slots, so in the second round one/ has been
    // displaced and must be opened anew with the same result.
    PathFacts facts = probe->look(folder / "one/", "file");
    EXPECT_EQ(facts.state, State::Present);
    EXPECT_EQ(facts.inode, file.st_ino);
    EXPECT_EQ(facts.device, file.st_dev);
    EXPECT_EQ(facts.folderDevice, one.st_dev);
    facts = probe->look(folder / "two/", "hard link");
    EXPECT_EQ(facts.state, State::Present);
    EXPECT_EQ(facts.inode, file.st_ino) << "one file under two names";
    EXPECT_EQ(probe->look(folder / "three/", "dangling").state, State::Present) << "the link itself";
    EXPECT_EQ(probe->look(folder / "three/", "missing").state, State::Missing);
    EXPECT_EQ(probe->look(folder / "nowhere/", "file").state, State::FolderMissing);
    // O_DIRECTORY makes the open fail on a regular file, which is reported like a folder that does
    // not exist.
    EXPECT_EQ(probe->look(folder / "one/file/", "x").state, State::FolderMissing) << "a file is no folder";
  }
  // A name holding '/' is looked up below the folder.
  EXPECT_EQ(probe->look(folder.path(), "one/file").inode, file.st_ino);
}

}  // namespace
}  // namespace tavisto
