/*
 * Moves real files, folders and symlinks inside temporary folders and checks both the error number
 * and what is left on disk afterwards. A table of steps lets the same expectations run against
 * moveFile and the steps behind it, called with the system's own calls. The remaining tests take
 * cases where one step or moveFile has to tell entries apart: missing paths, NUL bytes, hard
 * links, one entry under two paths, and names that differ in case. Counting the folder's entries
 * at the end catches a temporary name or copy that a move left behind.
 */
#include "platform/move_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/posix/move_file_steps.h"
#include "platform/testing/disk_entries.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

using MoveStep = std::function<int(const std::string&, const std::string&)>;

struct NamedStep {
  const char* name;
  MoveStep move;
  // False for a step that answers a folder source with an error, which the folder test then
  // expects in place of a move.
  bool movesFolders;
};

// Lambdas rather than plain function names: moveFile is overloaded, and a default argument such as
// calls is lost once a function is held through its type.
const NamedStep kSteps[] = {
    {"moveFile", [](const std::string& a, const std::string& b) { return moveFile(a, b); }, true},
    {"moveInPlace", [](const std::string& a, const std::string& b) { return moveInPlace(a, b); }, true},
    {"moveByLink", [](const std::string& a, const std::string& b) { return moveByLink(a, b); }, false},
    {"moveByReservation", [](const std::string& a, const std::string& b) { return moveByReservation(a, b); }, true},
    {"moveByCopy", [](const std::string& a, const std::string& b) { return moveByCopy(a, b); }, false},
    {"moveThroughTemporary", [](const std::string& a, const std::string& b) { return moveThroughTemporary(a, b); },
     true},
};

// Every way of moving refuses an existing target of every kind, and leaves both alone.
TEST(MoveFileTest, NeverReplacesAnything) {
  for (const NamedStep& step : kSteps) {
    for (const char* kind : {"file", "folder", "symlink"}) {
      SCOPED_TRACE(std::string(step.name) + " onto a " + kind);
      TempFolder folder;
      folder.write("source", "source bytes");
      std::string target = folder / "target";
      // One side is a std::string so that the text is compared; two const char* would compare
      // addresses.
      if (kind == std::string("file")) folder.write("target", "target bytes");
      if (kind == std::string("folder")) folder.makeFolder("target/inside");
      // The link dangles, so a check that followed it would find nothing and take the target for
      // free. The link itself must count as an entry.
      if (kind == std::string("symlink")) fs::create_symlink("nowhere", target);

      EXPECT_EQ(step.move(folder / "source", target), EEXIST);
      EXPECT_EQ(folder.read("source"), "source bytes");
      if (kind == std::string("file")) {
        EXPECT_EQ(folder.read("target"), "target bytes");
      }
      if (kind == std::string("folder")) {
        EXPECT_TRUE(folder.exists("target/inside"));
      }
      if (kind == std::string("symlink")) {
        EXPECT_EQ(linkTarget(target), "nowhere");
      }
      // Source and target only; a temporary name left by a refused move would make it three.
      EXPECT_EQ(entriesIn(folder.path()), 2);
    }
  }
}

TEST(MoveFileTest, FolderAndSymlinkSourcesNeverReplaceEither) {
  TempFolder folder;
  folder.makeFolder("dir/inside");
  folder.makeFolder("other");
  fs::create_symlink("dir", folder / "link");
  folder.write("file", "bytes");
  EXPECT_EQ(moveFile(folder / "dir", folder / "other"), EEXIST);
  EXPECT_EQ(moveFile(folder / "dir", folder / "file"), EEXIST);
  EXPECT_EQ(moveFile(folder / "link", folder / "file"), EEXIST);
  // The link points to a folder, yet the answer is EEXIST and not EISDIR, because the link itself
  // is the source.
  EXPECT_EQ(moveByLink(folder / "link", folder / "file"), EEXIST);
  EXPECT_TRUE(folder.exists("dir/inside"));
  EXPECT_EQ(linkTarget(folder / "link"), "dir");
  EXPECT_EQ(folder.read("file"), "bytes");
}

TEST(MoveFileTest, EachStepMovesAFileAndASymlink) {
  for (const NamedStep& step : kSteps) {
    SCOPED_TRACE(step.name);
    TempFolder folder;
    folder.write("a", "content");
    ::chmod((folder / "a").c_str(), 0640);
    fs::create_symlink("a-target", folder / "link");
    ASSERT_EQ(step.move(folder / "a", folder / "b"), 0);
    EXPECT_FALSE(folder.exists("a"));
    EXPECT_EQ(folder.read("b"), "content");
    // The mask drops the file type bits and keeps the permissions. This matters most for
    // moveByCopy, whose target is a new file that must be given the source's mode.
    EXPECT_EQ(statOf(folder / "b").st_mode & 07777, 0640u);
    // The link's target does not exist, so a step that followed the link would have nothing to
    // move.
    ASSERT_EQ(step.move(folder / "link", folder / "moved-link"), 0);
    EXPECT_FALSE(folder.exists("link"));
    EXPECT_EQ(linkTarget(folder / "moved-link"), "a-target");
    EXPECT_EQ(entriesIn(folder.path()), 2);
  }
}

TEST(MoveFileTest, FoldersMoveWhereTheStepCanAndFailCleanlyWhereItCannot) {
  for (const NamedStep& step : kSteps) {
    SCOPED_TRACE(step.name);
    TempFolder folder;
    folder.makeFolder("dir");
    folder.write("dir/x", "x");
    int result = step.move(folder / "dir", folder / "renamed");
    if (step.movesFolders) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(folder.read("renamed/x"), "x");
      EXPECT_FALSE(folder.exists("dir"));
    } else {
      // The error differs by step (EISDIR from moveByLink, EXDEV from moveByCopy), so only failure
      // is required here.
      EXPECT_NE(result, 0);
      EXPECT_EQ(folder.read("dir/x"), "x");
      EXPECT_FALSE(folder.exists("renamed"));
    }
  }
}

TEST(MoveFileTest, MissingSourceAndMissingTargetFolder) {
  TempFolder folder;
  folder.write("a", "a");
  EXPECT_EQ(moveFile(folder / "missing", folder / "b"), ENOENT);
  EXPECT_EQ(moveFile(folder / "a", folder / "no/such/folder/b"), ENOENT);
  EXPECT_EQ(moveFile(folder / "a", ""), ENOENT);
  EXPECT_EQ(folder.read("a"), "a");
}

// c_str() would end such a path at the NUL and move some other file.
TEST(MoveFileTest, APathWithANulByteIsRefused) {
  TempFolder folder;
  folder.write("a", "a");
  // The length 3 keeps the NUL and the b in the string; built from the literal alone it would be
  // just "a", an existing file that could move to c.
  EXPECT_EQ(moveFile(folder / std::string("a\0b", 3), folder / "c"), EINVAL);
  EXPECT_EQ(moveFile(folder / "a", folder / std::string("c\0d", 3)), EINVAL);
  EXPECT_EQ(folder.read("a"), "a");
  EXPECT_FALSE(folder.exists("c"));
}

TEST(MoveFileTest, TwoHardLinksAreTwoEntries) {
  TempFolder folder;
  folder.write("a", "shared");
  ASSERT_EQ(::link((folder / "a").c_str(), (folder / "A").c_str()), 0);
  // Both names share device and inode, which alone would look like one entry respelled. The second
  // link means they can be two names, so the move must refuse rather than drop one.
  EXPECT_FALSE(isSameEntry(folder / "a", folder / "A"));
  EXPECT_EQ(moveFile(folder / "a", folder / "A"), EEXIST);
  EXPECT_TRUE(folder.exists("a"));
  EXPECT_TRUE(folder.exists("A"));
}

TEST(MoveFileTest, OneEntryReachedByTwoPathsMovesOntoItself) {
  TempFolder folder;
  folder.makeFolder("real");
  folder.write("real/a", "a");
  fs::create_symlink("real", folder / "via");
  EXPECT_TRUE(isSameEntry(folder / "via/a", folder / "real/a"));
  // A folder's link count can be above one without a second name, since its own "." counts on many
  // file systems, so a folder must still be recognised as itself.
  EXPECT_TRUE(isSameEntry(folder / "real", folder / "real/"));
  EXPECT_FALSE(isSameEntry(folder / "real/a", folder / "real/missing"));
  // Source and target are the same entry, so success here means that the file is still there, not
  // that it was replaced or removed.
  EXPECT_EQ(moveFile(folder / "via/a", folder / "real/a"), 0);
  EXPECT_EQ(folder.read("real/a"), "a");
}

TEST(MoveFileTest, ACaseOnlyChangeOnThisFileSystemIsAnOrdinaryMove) {
  TempFolder folder;
  folder.write("name.txt", "n");
  EXPECT_EQ(moveFile(folder / "name.txt", folder / "NAME.txt"), 0);
  // Holds only where case is told apart; on a file system that folds case the old spelling would
  // still find the file.
  EXPECT_FALSE(folder.exists("name.txt"));
  EXPECT_EQ(folder.read("NAME.txt"), "n");
}

TEST(MoveFileTest, ThroughTemporaryPutsTheEntryBackWhenTheTargetAppears) {
  TempFolder folder;
  folder.write("a", "a");
  folder.write("b", "b");
  // The first step takes a to its temporary name, the second finds b taken, and the entry goes
  // back to a. The count of two below shows that the temporary name is gone.
  EXPECT_EQ(moveThroughTemporary(folder / "a", folder / "b"), EEXIST);
  EXPECT_EQ(folder.read("a"), "a");
  EXPECT_EQ(folder.read("b"), "b");
  EXPECT_EQ(entriesIn(folder.path()), 2);
}

}  // namespace
}  // namespace tavisto
