#include "platform/move_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/posix/move_file_steps.h"
#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

using MoveStep = std::function<int(const std::string&, const std::string&)>;

struct NamedStep {
  const char* name;
  MoveStep move;
  bool movesFolders;
};

const NamedStep kSteps[] = {
    {"moveFile", moveFile, true},
    {"moveByLink", moveByLink, false},
    {"moveByCheckedRename", moveByCheckedRename, true},
    {"moveByCopy", moveByCopy, false},
    {"moveThroughTemporary", moveThroughTemporary, true},
};

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
std::size_t entriesIn(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::string linkTarget(const std::string& path) { return fs::read_symlink(path).string(); }

struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Every way of moving refuses an existing target of every kind, and leaves both alone.
TEST(MoveFileTest, NeverReplacesAnything) {
  for (const NamedStep& step : kSteps) {
    for (const char* kind : {"file", "folder", "symlink"}) {
      SCOPED_TRACE(std::string(step.name) + " onto a " + kind);
      TempFolder folder;
      folder.write("source", "source bytes");
      std::string target = folder / "target";
      if (kind == std::string("file")) folder.write("target", "target bytes");
      if (kind == std::string("folder")) folder.makeFolder("target/inside");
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
    EXPECT_EQ(statOf(folder / "b").st_mode & 07777, 0640u);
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
  EXPECT_EQ(moveFile(folder / std::string("a\0b", 3), folder / "c"), EINVAL);
  EXPECT_EQ(moveFile(folder / "a", folder / std::string("c\0d", 3)), EINVAL);
  EXPECT_EQ(folder.read("a"), "a");
  EXPECT_FALSE(folder.exists("c"));
}

TEST(MoveFileTest, TwoHardLinksAreTwoEntries) {
  TempFolder folder;
  folder.write("a", "shared");
  ASSERT_EQ(::link((folder / "a").c_str(), (folder / "A").c_str()), 0);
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
  EXPECT_TRUE(isSameEntry(folder / "real", folder / "real/"));
  EXPECT_FALSE(isSameEntry(folder / "real/a", folder / "real/missing"));
  EXPECT_EQ(moveFile(folder / "via/a", folder / "real/a"), 0);
  EXPECT_EQ(folder.read("real/a"), "a");
}

TEST(MoveFileTest, ACaseOnlyChangeOnThisFileSystemIsAnOrdinaryMove) {
  TempFolder folder;
  folder.write("name.txt", "n");
  EXPECT_EQ(moveFile(folder / "name.txt", folder / "NAME.txt"), 0);
  EXPECT_FALSE(folder.exists("name.txt"));
  EXPECT_EQ(folder.read("NAME.txt"), "n");
}

TEST(MoveFileTest, ThroughTemporaryPutsTheEntryBackWhenTheTargetAppears) {
  TempFolder folder;
  folder.write("a", "a");
  folder.write("b", "b");
  EXPECT_EQ(moveThroughTemporary(folder / "a", folder / "b"), EEXIST);
  EXPECT_EQ(folder.read("a"), "a");
  EXPECT_EQ(folder.read("b"), "b");
  EXPECT_EQ(entriesIn(folder.path()), 2);
}

TEST(MoveFileTest, CopyKeepsModeAndTimesAndDropsTheSource) {
  TempFolder folder;
  std::string big(3 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  folder.write("a", big);
  ::chmod((folder / "a").c_str(), 0751);
  const struct timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "a").c_str(), times, 0), 0);
  ASSERT_EQ(moveByCopy(folder / "a", folder / "b"), 0);
  struct stat moved = statOf(folder / "b");  // before reading it, which may touch its atime
  EXPECT_FALSE(folder.exists("a"));
  EXPECT_EQ(folder.read("b"), big);
  EXPECT_EQ(moved.st_mode & 07777, 0751u);
  EXPECT_EQ(moved.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(moved.st_mtim.tv_nsec, 987654321);
  EXPECT_EQ(moved.st_atim.tv_sec, 1000000000);
}

TEST(MoveFileTest, CopyOfAnEmptyFile) {
  TempFolder folder;
  folder.write("empty", "");
  ASSERT_EQ(moveByCopy(folder / "empty", folder / "still-empty"), 0);
  EXPECT_TRUE(folder.exists("still-empty"));
  EXPECT_EQ(folder.read("still-empty"), "");
  EXPECT_FALSE(folder.exists("empty"));
}

// A failed write halfway through the copy (here the process's file size limit) removes the
// partial copy and keeps the source.
TEST(MoveFileTest, CopyFailureLeavesNoPartialFile) {
  TempFolder folder;
  const std::string bytes(256 * 1024, 'x');
  folder.write("a", bytes);
  int result = 0;
  {
    FileSizeLimit limit(64 * 1024);
    result = moveByCopy(folder / "a", folder / "b");
  }
  EXPECT_EQ(result, EFBIG);
  EXPECT_FALSE(folder.exists("b"));
  EXPECT_EQ(folder.read("a"), bytes);
}

TEST(MoveFileTest, CopyRefusesFoldersAndSpecialFiles) {
  TempFolder folder;
  folder.makeFolder("dir");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(moveByCopy(folder / "dir", folder / "dir2"), EXDEV);
  EXPECT_EQ(moveByCopy(folder / "fifo", folder / "fifo2"), EXDEV);
  EXPECT_FALSE(folder.exists("dir2"));
  EXPECT_FALSE(folder.exists("fifo2"));
  EXPECT_TRUE(folder.exists("dir"));
  EXPECT_TRUE(folder.exists("fifo"));
}

// Moves between /dev/shm and the test folder, which must be two file systems.
class AcrossFileSystemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat shm {};
    struct stat here {};
    if (::stat("/dev/shm", &shm) != 0 || ::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no writable /dev/shm";
    ASSERT_EQ(::stat(folder.path().c_str(), &here), 0);
    if (shm.st_dev == here.st_dev) GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
    source = "/dev/shm/tavisto-move-test-" + std::to_string(::getpid()) + "/";
    fs::create_directories(source);
  }
  void TearDown() override {
    if (!source.empty()) fs::remove_all(source);
  }
  void writeSource(const std::string& name, const std::string& bytes) {
    writeFile(source + name, bytes);
  }

  TempFolder folder;
  std::string source;
};

TEST_F(AcrossFileSystemsTest, AFileIsCopiedWithItsContentModeAndTimes) {
  writeSource("a", "across");
  ::chmod((source + "a").c_str(), 0604);
  const struct timespec times[2] = {{1100000000, 0}, {1300000000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (source + "a").c_str(), times, 0), 0);
  ASSERT_EQ(moveFile(source + "a", folder / "b"), 0);
  EXPECT_FALSE(fs::exists(source + "a"));
  EXPECT_EQ(folder.read("b"), "across");
  struct stat moved = statOf(folder / "b");
  EXPECT_EQ(moved.st_mode & 07777, 0604u);
  EXPECT_EQ(moved.st_mtim.tv_sec, 1300000000);
  EXPECT_EQ(moved.st_mtim.tv_nsec, 5);
}

TEST_F(AcrossFileSystemsTest, AnExistingTargetIsKeptAndNoPartialFileIsLeft) {
  writeSource("a", "source");
  folder.write("b", "target");
  EXPECT_EQ(moveFile(source + "a", folder / "b"), EEXIST);
  EXPECT_EQ(folder.read("b"), "target");
  EXPECT_EQ(readFile(source + "a"), "source");
  EXPECT_EQ(entriesIn(folder.path()), 1);
}

TEST_F(AcrossFileSystemsTest, ASymlinkMovesAsASymlink) {
  fs::create_symlink("somewhere/else", source + "link");
  ASSERT_EQ(moveFile(source + "link", folder / "link"), 0);
  EXPECT_EQ(linkTarget(folder / "link"), "somewhere/else");
  EXPECT_FALSE(fs::exists(fs::symlink_status(source + "link")));
}

TEST_F(AcrossFileSystemsTest, AFolderFails) {
  fs::create_directories(source + "dir");
  writeSource("dir/x", "x");
  EXPECT_EQ(moveFile(source + "dir", folder / "dir"), EXDEV);
  EXPECT_EQ(readFile(source + "dir/x"), "x");
  EXPECT_FALSE(folder.exists("dir"));
}

}  // namespace
}  // namespace tavisto
