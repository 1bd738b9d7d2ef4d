/*
 * Exercises readWholeFile and replaceFile on real entries in a temporary folder. The tests build
 * files, folders, links or a fifo, make the call, and compare the returned error number and the
 * bytes found afterwards. Where replaceFile is tested, namesIn lists the folder as well, so a
 * temporary file left behind fails the test even when the contents are right, and modeOf shows
 * whether the permission bits survived.
 */
#include "platform/read_and_replace_file.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

mode_t modeOf(const std::string& path) {
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  // The mask drops the file type bits that st_mode also carries, so a regular file with mode 0640
  // compares equal to plain 0640.
  return status.st_mode & 07777;
}

TEST(ReadWholeFileTest, ReadsEveryByte) {
  TempFolder folder;
  // The count of 10 takes in the nine written bytes and the literal's closing NUL. Without a count
  // the string would end at the inner NUL, after four bytes.
  const std::string bytes("a\r\nb\0c\x1a\xff\n", 10);
  folder.write("f", bytes);
  WholeFile file = readWholeFile(folder / "f");
  EXPECT_EQ(file.error, 0);
  EXPECT_EQ(file.bytes, bytes);
}

TEST(ReadWholeFileTest, GivesTheReasonWhenItCannotRead) {
  TempFolder folder;
  folder.makeFolder("sub");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(readWholeFile(folder / "missing").error, ENOENT);
  EXPECT_EQ(readWholeFile(folder / "sub").error, EISDIR);
  // A fifo without a writer must not block the reader.
  EXPECT_EQ(readWholeFile(folder / "fifo").error, EINVAL);
  folder.write("huge", "");
  // At 67,108,865 bytes this is the smallest size past the limit, so a check that is off by one
  // shows up here.
  std::filesystem::resize_file(folder / "huge", kWholeFileLimit + 1);  // sparse: costs no disk
  WholeFile huge = readWholeFile(folder / "huge");
  EXPECT_EQ(huge.error, EFBIG);
  EXPECT_TRUE(huge.bytes.empty());
}

TEST(ReplaceFileTest, CreatesAndReplacesLeavingNothingElse) {
  TempFolder folder;
  EXPECT_EQ(replaceFile(folder / "f", "first"), 0);
  EXPECT_EQ(folder.read("f"), "first");
  ::chmod((folder / "f").c_str(), 0640);
  EXPECT_EQ(replaceFile(folder / "f", "second"), 0);
  EXPECT_EQ(folder.read("f"), "second");
  // The replacement is a new file renamed over the old one, so 0640 is there only if it was
  // carried across.
  EXPECT_EQ(modeOf(folder / "f"), 0640u);
  EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"f"});
}

TEST(ReplaceFileTest, ReplacesTheFileALinkNames) {
  TempFolder folder;
  folder.makeFolder("real");
  folder.write("real/f", "old");
  ASSERT_EQ(::symlink("real/f", (folder / "relative").c_str()), 0);
  // This makes a chain of two links: absolute holds a full path to relative, which holds a path
  // counted from its own folder.
  ASSERT_EQ(::symlink((folder / "relative").c_str(), (folder / "absolute").c_str()), 0);
  ASSERT_EQ(::symlink("real/new", (folder / "dangling").c_str()), 0);

  EXPECT_EQ(replaceFile(folder / "absolute", "new"), 0);
  EXPECT_EQ(folder.read("real/f"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "absolute"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "relative"));

  EXPECT_EQ(replaceFile(folder / "dangling", "created"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "dangling"));
  EXPECT_EQ(folder.read("real/new"), "created");
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(namesIn(folder / "real"), (std::set<std::string>{"f", "new"}));
}

struct RefusedCase {
  const char* name;
  std::string path;  // relative to the test folder
  int error;
};

TEST(ReplaceFileTest, RefusesAndLeavesEverythingAsItWas) {
  TempFolder folder;
  folder.write("plain", "x");
  folder.write("readonly", "old");
  ::chmod((folder / "readonly").c_str(), 0444);
  folder.makeFolder("folder");
  ::symlink("loop", (folder / "loop").c_str());
  // The file with mode 0444 has no write bit at all, so EACCES is expected even for root, and loop
  // is a link to itself.
  const RefusedCase cases[] = {
      {"folder missing", "missing/f", ENOENT},
      {"folder is a file", "plain/f", ENOTDIR},
      {"target is a folder", "folder", EISDIR},
      {"read-only file", "readonly", EACCES},
      {"link cycle", "loop", ELOOP},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(replaceFile(folder / c.path, "new"), c.error);
  }
  EXPECT_EQ(folder.read("readonly"), "old");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "folder"));
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"plain", "readonly", "folder", "loop"}));
}

// A file size limit makes the write fail part way, as a full disk would, even for root.
TEST(ReplaceFileTest, AFailedWriteKeepsTheOldFile) {
  TempFolder folder;
  folder.write("f", "old contents");
  int error = 0;
  {
    // The inner block ends the limit before the checks below run, while error is declared outside
    // so that it outlives the block.
    FileSizeLimit limit(100);
    error = replaceFile(folder / "f", std::string(1000, 'n'));
  }

  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(folder.read("f"), "old contents");
  EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"f"});
}

}  // namespace
}  // namespace tavisto
