/*
 * Exercises moves that copy instead of renaming. The MoveByCopyTest cases call moveByCopy directly
 * inside one temporary folder, so they need no second file system. The AcrossFileSystemsTest cases
 * call moveFile from /dev/shm, where the rename fails with EXDEV and moveFile itself has to turn
 * to the copy. Both groups share the sparse-file helpers: writeSparse makes a source with holes,
 * and expectHolesKept checks the bytes and the disk use of what arrived.
 */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/move_file.h"
#include "platform/posix/move_file_steps.h"
#include "platform/testing/disk_entries.h"
#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

constexpr off_t kMiB = 1 << 20;

// Writes a file of size bytes that holds a few bytes at each of the offsets and holes
// elsewhere; false where the file system keeps no holes (it then uses every block).
bool writeSparse(const std::string& path, const std::vector<off_t>& offsets, off_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0) << path;
  for (off_t offset : offsets) {
    const std::string bytes = "data at " + std::to_string(offset);
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
  }
  // Makes the hole after the last data and sets the final size; for a layout without offsets this
  // is all that gives the file a length.
  EXPECT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  // st_blocks counts units of 512 bytes. A 16 MiB file counts as sparse when it uses less than 8
  // MiB.
  return statOf(path).st_blocks * 512 < size / 2;
}

// The bytes a file from writeSparse holds.
std::string sparseBytes(const std::vector<off_t>& offsets, off_t size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (off_t offset : offsets) {
    const std::string data = "data at " + std::to_string(offset);
    // The data must fit before size, or replace would lengthen the string. The tightest case is
    // offset 16 MiB - 20: "data at 16777196" is 16 bytes and ends 4 bytes before the end.
    bytes.replace(static_cast<std::size_t>(offset), data.size(), data);
  }
  return bytes;
}

// Data at the start, in the middle and at the end, data only in the middle, and nothing.
const std::vector<std::vector<off_t>> kSparseLayouts = {{0, 5 * kMiB, 16 * kMiB - 20}, {7 * kMiB}, {}};

void expectHolesKept(const std::string& path, const std::vector<off_t>& offsets) {
  EXPECT_EQ(readFile(path), sparseBytes(offsets, 16 * kMiB));
  // Holes read as NULs, so the comparison above passes for a filled copy too; only the disk use
  // tells them apart. A filled copy would take about 16 MiB.
  EXPECT_LT(statOf(path).st_blocks * 512, 4 * kMiB) << "the holes were filled";
}

TEST(MoveByCopyTest, KeepsModeAndTimesAndDropsTheSource) {
  TempFolder folder;
  std::string big(3 << 20, '\0');
  // i * 7 alone repeats in every 4096 bytes; i / 4096 shifts each page by one, so byte 0 is 0 and
  // byte 4096 is 1, and swapped neighbouring pages show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  folder.write("a", big);
  ::chmod((folder / "a").c_str(), 0751);
  const struct timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
  // Set after the write and the chmod, since writing would change the modification time again.
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "a").c_str(), times, 0), 0);
  ASSERT_EQ(moveByCopy(folder / "a", folder / "b"), 0);
  struct stat moved = statOf(folder / "b");  // before reading it, which may touch its atime
  EXPECT_FALSE(folder.exists("a"));
  EXPECT_EQ(folder.read("b"), big);
  EXPECT_EQ(moved.st_mode & 07777, 0751u);
  EXPECT_EQ(moved.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(moved.st_mtim.tv_nsec, 987654321);
  // Holds although the copy reads the source, because copyToTemporary takes the times with fstat
  // before the first read.
  EXPECT_EQ(moved.st_atim.tv_sec, 1000000000);
}

TEST(MoveByCopyTest, OfAnEmptyFile) {
  TempFolder folder;
  folder.write("empty", "");
  ASSERT_EQ(moveByCopy(folder / "empty", folder / "still-empty"), 0);
  EXPECT_TRUE(folder.exists("still-empty"));
  EXPECT_EQ(folder.read("still-empty"), "");
  EXPECT_FALSE(folder.exists("empty"));
}

// A failed write halfway through the copy (here the process's file size limit) removes the
// partial copy and keeps the source.
TEST(MoveByCopyTest, FailureLeavesNoPartialFile) {
  TempFolder folder;
  const std::string bytes(256 * 1024, 'x');
  folder.write("a", bytes);
  int result = 0;
  {
    FileSizeLimit limit(64 * 1024);
    result = moveByCopy(folder / "a", folder / "b");
  }
  // EFBIG is not among the errors that make copyRange fall back to reading, so it comes back
  // unchanged through copyToTemporary, which unlinks its temporary file on the way.
  EXPECT_EQ(result, EFBIG);
  EXPECT_FALSE(folder.exists("b"));
  EXPECT_EQ(folder.read("a"), bytes);
  EXPECT_EQ(entriesIn(folder.path()), 1);  // nor a temporary copy
}

TEST(MoveByCopyTest, RefusesFoldersAndSpecialFiles) {
  TempFolder folder;
  folder.makeFolder("dir");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(moveByCopy(folder / "dir", folder / "dir2"), EXDEV);
  // The type is checked with lstat before anything is opened; opening a FIFO for reading would
  // block here, as it has no writer.
  EXPECT_EQ(moveByCopy(folder / "fifo", folder / "fifo2"), EXDEV);
  EXPECT_FALSE(folder.exists("dir2"));
  EXPECT_FALSE(folder.exists("fifo2"));
  EXPECT_TRUE(folder.exists("dir"));
  EXPECT_TRUE(folder.exists("fifo"));
}


// The copy fills a temporary name, never the target's: killed in the middle of it (here by
// the file size limit's signal), the move leaves the source whole, no target, and only the
// clearly named temporary copy.
TEST(MoveByCopyTest, KilledInTheMiddleLeavesNoPartialTarget) {
  TempFolder folder;
  const std::string bytes(1 << 20, 'k');
  folder.write("a", bytes);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of SIGXFSZ dumps core, hence the zero core limit. The signal is set back
    // to its default because an inherited "ignore" would make the write fail with EFBIG instead of
    // killing the child.
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGXFSZ, SIG_DFL);
    const struct rlimit small {64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result does not matter: if the call returns at all, the child exits normally and the
    // parent's WIFSIGNALED check fails. _exit runs no destructors, so the child's copy of folder
    // is not destroyed.
    moveByCopy(folder / "a", folder / "b");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the copy was not stopped by its file size limit";
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_FALSE(folder.exists("b"));
  EXPECT_EQ(folder.read("a"), bytes);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path().filename().string());
  ASSERT_EQ(left.size(), 2u);
  // directory_iterator gives its entries in no set order.
  const std::string& copy = left[0] == "a" ? left[1] : left[0];
  // Only the prefix is fixed, as mkostemp replaces the six X's that follow it.
  EXPECT_EQ(copy.rfind(".~tavisto-copy-", 0), 0u) << copy;
}

TEST(MoveByCopyTest, KeepsHoles) {
  for (const auto& offsets : kSparseLayouts) {
    SCOPED_TRACE(offsets.size());
    TempFolder folder;
    if (!writeSparse(folder / "sparse", offsets, 16 * kMiB)) GTEST_SKIP() << "this file system keeps no holes";
    ASSERT_EQ(moveByCopy(folder / "sparse", folder / "moved"), 0);
    EXPECT_FALSE(folder.exists("sparse"));
    expectHolesKept(folder / "moved", offsets);
  }
}

// Moves between /dev/shm and the test folder, which must be two file systems.
class AcrossFileSystemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat shm {};
    struct stat here {};
    if (::stat("/dev/shm", &shm) != 0 || ::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no writable /dev/shm";
    ASSERT_EQ(::stat(folder.path().c_str(), &here), 0);
    // On one file system moveFile would succeed by renaming and the copy would go untested.
    if (shm.st_dev == here.st_dev) GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
    // The process id keeps test runs at the same time apart; the closing slash lets tests append a
    // name directly.
    source = "/dev/shm/tavisto-move-test-" + std::to_string(::getpid()) + "/";
    fs::create_directories(source);
  }
  void TearDown() override {
    // TearDown runs even after SetUp skips, and source is still empty then, so there is nothing to
    // remove.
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
  // moveByCopy finds b before it makes a temporary file. moveToOtherSpelling then confirms EEXIST,
  // since the two paths are neither one entry nor in one folder.
  EXPECT_EQ(moveFile(source + "a", folder / "b"), EEXIST);
  EXPECT_EQ(folder.read("b"), "target");
  EXPECT_EQ(readFile(source + "a"), "source");
  EXPECT_EQ(entriesIn(folder.path()), 1);
}

TEST_F(AcrossFileSystemsTest, ASymlinkMovesAsASymlink) {
  fs::create_symlink("somewhere/else", source + "link");
  ASSERT_EQ(moveFile(source + "link", folder / "link"), 0);
  EXPECT_EQ(linkTarget(folder / "link"), "somewhere/else");
  // The link dangles, so fs::exists on the path alone would follow it and report false even if the
  // link were still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(source + "link")));
}

TEST_F(AcrossFileSystemsTest, AFolderFails) {
  fs::create_directories(source + "dir");
  writeSource("dir/x", "x");
  EXPECT_EQ(moveFile(source + "dir", folder / "dir"), EXDEV);
  EXPECT_EQ(readFile(source + "dir/x"), "x");
  EXPECT_FALSE(folder.exists("dir"));
}


TEST_F(AcrossFileSystemsTest, HolesAreKept) {
  for (const auto& offsets : kSparseLayouts) {
    SCOPED_TRACE(offsets.size());
    if (!writeSparse(source + "sparse", offsets, 16 * kMiB)) GTEST_SKIP() << "/dev/shm keeps no holes";
    ASSERT_EQ(moveFile(source + "sparse", folder / "moved"), 0);
    EXPECT_FALSE(fs::exists(source + "sparse"));
    expectHolesKept(folder / "moved", offsets);
    // All layouts share the fixture's folder, so a target left here would make the next move fail
    // with EEXIST.
    fs::remove(folder / "moved");
  }
}

}  // namespace
}  // namespace tavisto
