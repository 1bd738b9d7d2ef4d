// The in-memory file system that the core's tests run on behaves as the real one where the
// core can tell: every case below runs on both and must give the same result.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "core/file_system.h"
#include "platform/real_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

int errorNumber(std::errc error) { return static_cast<int>(error); }

/// A file system and a folder of its own to work in.
class Disk {
 public:
  // The fixture deletes its disk through a pointer to Disk, so the destructor must be virtual for
  // the members of the derived disk to be destroyed.
  virtual ~Disk() = default;
  virtual FileSystem& fs() = 0;
  /// The folder to work in, with its trailing '/'.
  virtual std::string root() const = 0;
  // The name is relative to root(). Missing parents must be made too: tests ask for "dir/sub"
  // without making "dir" first.
  virtual void makeFolder(const std::string& name) = 0;
  /// Makes a symbolic link to target, as the link holds it.
  virtual void makeLink(const std::string& name, const std::string& target) = 0;
};

class RealDisk : public Disk {
 public:
  FileSystem& fs() override { return m_fs; }
  std::string root() const override { return m_folder.path(); }
  void makeFolder(const std::string& name) override { m_folder.makeFolder(name); }
  void makeLink(const std::string& name, const std::string& target) override {
    // The target is stored as given, so a relative one is resolved from the folder that holds the
    // link, not from root(). A failure throws, which fails the test.
    std::filesystem::create_symlink(target, root() + name);
  }

 private:
  TempFolder m_folder;
  RealFileSystem m_fs;
};

class MemoryDisk : public Disk {
 public:
  // The working folder has to exist before any test creates a file, since creating one in a
  // missing folder is expected to fail. The virtual call to root() is fine here: inside this
  // constructor it resolves to this class's own version.
  MemoryDisk() { m_fs.addFolder(root()); }
  FileSystem& fs() override { return m_fs; }
  std::string root() const override { return "/tmp/tavisto-test/"; }
  void makeFolder(const std::string& name) override { m_fs.addFolder(root() + name); }
  void makeLink(const std::string& name, const std::string& target) override { m_fs.addLink(root() + name, target); }

 private:
  MemoryFileSystem m_fs;
};

class FileSystemContractTest : public ::testing::TestWithParam<bool> {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts with a new disk and sees nothing
  // of what earlier tests made.
  FileSystemContractTest() {
    if (GetParam()) {
      m_disk = std::make_unique<MemoryDisk>();
    } else {
      m_disk = std::make_unique<RealDisk>();
    }
  }

  FileSystem& fs() { return m_disk->fs(); }
  // Plain joining: root() ends in '/', so path("") is the working folder itself, and a trailing
  // '/' in the name is kept, as in path("dir/").
  std::string path(const std::string& name) const { return m_disk->root() + name; }
  void makeFolder(const std::string& name) { m_disk->makeFolder(name); }
  void makeLink(const std::string& name, const std::string& target) { m_disk->makeLink(name, target); }
  // Creates the file or replaces an existing one. A failed ASSERT leaves only this helper, so the
  // calling test goes on with the failure recorded.
  void write(const std::string& name, const std::string& bytes) {
    Opened<OutputFile> opened = fs().createFile(path(name));
    ASSERT_NE(opened.file, nullptr) << name << ": " << opened.error;
    ASSERT_EQ(opened.file->write(bytes), 0);
    // Written bytes may still be buffered until here, so a read that follows depends on this
    // close.
    ASSERT_EQ(opened.file->close(), 0);
  }
  /// The bytes of the file, or "error N" when it cannot be opened or read.
  std::string read(const std::string& name) {
    Opened<InputFile> opened = fs().openFile(path(name));
    if (opened.file == nullptr) return "error " + std::to_string(opened.error);
    std::string bytes;
    // A buffer this small makes longer files take several reads: 104 bytes need at least 15, plus
    // the one that returns 0 at the end.
    char buffer[7];
    for (;;) {
      long long count = opened.file->read(buffer, sizeof buffer);
      // A failed read returns the error number negated, so the sign is turned back for the text.
      if (count < 0) return "error " + std::to_string(-count);
      if (count == 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
  }
  // The set makes the order of listing irrelevant. An empty folder gives an empty set, while a
  // failed listing gives the single entry "unlisted", so the two can be told apart.
  std::set<std::string> names(const std::string& folder) {
    std::set<std::string> result;
    if (!fs().listDirectory(path(folder), [&](std::string_view name) { result.emplace(name); })) return {"unlisted"};
    return result;
  }

 private:
  std::unique_ptr<Disk> m_disk;
};

TEST_P(FileSystemContractTest, WrittenBytesReachTheFileAtFlushAndClose) {
  Opened<OutputFile> opened = fs().createFile(path("f"));
  ASSERT_NE(opened.file, nullptr);
  OutputFile& file = *opened.file;
  EXPECT_EQ(file.write("ab\r\n"), 0);
  // The file can already be opened through a second handle, but the four bytes written are not
  // visible there before the flush.
  EXPECT_EQ(read("f"), "");
  EXPECT_EQ(file.flush(), 0);
  EXPECT_EQ(read("f"), "ab\r\n");
  EXPECT_EQ(file.write(std::string(100, 'c')), 0);
  EXPECT_EQ(file.close(), 0);
  EXPECT_EQ(read("f"), "ab\r\n" + std::string(100, 'c'));
  // Closing a second time must report success and not an error.
  EXPECT_EQ(file.close(), 0);

  Opened<InputFile> reader = fs().openFile(path("f"));
  ASSERT_NE(reader.file, nullptr);
  // Four bytes of "ab\r\n" and the 100 that reached the file at close.
  EXPECT_EQ(reader.file->size(), 104);
  write("f", "x");  // creating makes a new file; an open reader keeps the old one
  EXPECT_EQ(read("f"), "x");
  char first[4];
  EXPECT_EQ(reader.file->read(first, sizeof first), 4);
  EXPECT_EQ(std::string(first, 4), "ab\r\n");
}

TEST_P(FileSystemContractTest, FailuresGiveTheSystemsErrorNumbers) {
  const int noEntry = errorNumber(std::errc::no_such_file_or_directory);
  const int notAFolder = errorNumber(std::errc::not_a_directory);
  const int isAFolder = errorNumber(std::errc::is_a_directory);
  makeFolder("dir");
  write("file", "f");
  EXPECT_EQ(fs().createFile(path("missing/f")).error, noEntry);
  EXPECT_EQ(fs().createFile(path("file/f")).error, notAFolder);
  EXPECT_EQ(fs().createFile(path("dir")).error, isAFolder);
  EXPECT_EQ(fs().openFile(path("missing")).error, noEntry);
  EXPECT_EQ(fs().openFile(path("file/f")).error, notAFolder);
  EXPECT_EQ(fs().openFile(path("dir")).error, isAFolder);
  // The failed creates above must leave nothing behind, so only the two entries made at the start
  // are listed.
  EXPECT_EQ(names(""), (std::set<std::string>{"dir", "file"}));
}

TEST_P(FileSystemContractTest, FoldersAreListedAndTold) {
  makeFolder("dir/sub");
  write("dir/a", "");
  write("dir/.hidden", "");
  EXPECT_TRUE(fs().isDirectory(path("dir")));
  EXPECT_TRUE(fs().isDirectory(path("dir/")));
  // The root must exist in memory as well, although the setup names only the working folder.
  EXPECT_TRUE(fs().isDirectory("/"));
  EXPECT_FALSE(fs().isDirectory(path("dir/a")));
  EXPECT_FALSE(fs().isDirectory(path("missing")));
  // Names starting with a dot are listed, but "." and ".." are not.
  EXPECT_EQ(names("dir"), (std::set<std::string>{".hidden", "a", "sub"}));
  EXPECT_EQ(names("dir/sub"), (std::set<std::string>{}));
  EXPECT_EQ(names("missing"), (std::set<std::string>{"unlisted"}));
  EXPECT_EQ(names("dir/a"), (std::set<std::string>{"unlisted"}));
}

TEST_P(FileSystemContractTest, AMoveNeverReplacesAndTakesAFoldersContents) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    std::errc error;  // std::errc{} for success
  };
  // The rows run in order on the same files, so their order matters: "a" must stay put until it
  // goes into "dir", and "dir" moves last, taking "a" along as "moved/a".
  const Case cases[] = {
      {"onto a file", "a", "b", std::errc::file_exists},
      {"onto a folder", "a", "dir", std::errc::file_exists},
      {"a folder onto a file", "dir", "b", std::errc::file_exists},
      {"onto itself", "a", "a", std::errc{}},
      {"from nowhere", "missing", "c", std::errc::no_such_file_or_directory},
      {"into a missing folder", "a", "missing/a", std::errc::no_such_file_or_directory},
      {"a letter case change", "b", "B", std::errc{}},
      {"into a folder", "a", "dir/a", std::errc{}},
      {"a folder with its contents", "dir", "moved", std::errc{}},
  };
  makeFolder("dir/sub");
  write("dir/sub/deep", "deep");
  write("a", "a");
  write("b", "b");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // std::errc{} converts to 0, which is what a successful move returns.
    EXPECT_EQ(fs().moveFile(path(c.from), path(c.to)), errorNumber(c.error));
  }
  // The refused moves must have changed nothing: "B" still holds what "b" held, and "a" is found
  // only inside "moved".
  EXPECT_EQ(names(""), (std::set<std::string>{"B", "moved"}));
  EXPECT_EQ(names("moved"), (std::set<std::string>{"a", "sub"}));
  EXPECT_EQ(read("B"), "b");
  EXPECT_EQ(read("moved/a"), "a");
  EXPECT_EQ(read("moved/sub/deep"), "deep");
}

// A file written a piece at a time, and a log file as the undo load reads it (up to its first
// NUL): a cut drops what follows it, the writes go on after it, the file moves with its name,
// and it holds exactly its bytes once synced or closed.
TEST_P(FileSystemContractTest, ATruncatedFileGoesOnAfterTheCutAndMovesWithItsName) {
  const auto text = [this](const std::string& name) {
    const std::string bytes = read(name);
    // Without a NUL, find gives npos and substr returns the whole text.
    return bytes.substr(0, bytes.find('\0'));
  };
  using Create = Opened<OutputFile> (FileSystem::*)(const std::string&);
  // Both ways of creating a file go through the same steps by way of a member pointer, so they
  // must agree in every result.
  for (const Create create : {&FileSystem::createFile, &FileSystem::createLogFile}) {
    SCOPED_TRACE(create == &FileSystem::createFile ? "file" : "log file");
    // The first round leaves "g" behind, and a move never replaces, so the second round's move
    // would fail without this. In the first round there is nothing to remove, hence the unchecked
    // result.
    fs().removeFile(path("g"));
    Opened<OutputFile> opened = (fs().*create)(path("f"));
    ASSERT_NE(opened.file, nullptr);
    OutputFile& file = *opened.file;
    EXPECT_EQ(file.write("whole\r\n"), 0);
    EXPECT_EQ(file.flush(), 0);
    EXPECT_EQ(file.write("cut sh"), 0);
    EXPECT_EQ(file.flush(), 0);
    EXPECT_EQ(file.write("never flushed"), 0);
    // Seven bytes is exactly "whole\r\n". The flushed "cut sh" and the text still unflushed must
    // both go.
    EXPECT_EQ(file.truncate(7), 0);
    // Compared up to the first NUL, because a log file need not hold exactly its bytes until it is
    // synced or closed.
    EXPECT_EQ(text("f"), "whole\r\n");
    EXPECT_EQ(fs().moveFile(path("f"), path("g")), 0);
    // The handle was opened as "f" but must keep writing to the same file, now named "g".
    EXPECT_EQ(file.write("next\r\n"), 0);
    EXPECT_EQ(file.sync(), 0);
    // There was no flush, so the sync itself must bring out the buffered bytes. From here the full
    // contents are compared.
    EXPECT_EQ(read("g"), "whole\r\nnext\r\n");
    EXPECT_EQ(file.write("last\r\n"), 0);
    // Replaces the first five bytes in place, without moving the end: "last" still lands after
    // "next", giving 7 + 6 + 6 = 19 bytes.
    EXPECT_EQ(file.overwriteStart("WHOLE"), 0);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(read("g"), "WHOLE\r\nnext\r\nlast\r\n");
    EXPECT_EQ(fs().syncFolder(path("")), 0);
    EXPECT_EQ((fs().*create)(path("missing/f")).error, errorNumber(std::errc::no_such_file_or_directory));
  }
}

TEST_P(FileSystemContractTest, FoldersAreCreatedAndFilesRemoved) {
  write("file", "f");
  EXPECT_EQ(fs().createFolder(path("dir")), 0);
  EXPECT_TRUE(fs().isDirectory(path("dir")));
  EXPECT_EQ(fs().createFolder(path("dir")), errorNumber(std::errc::file_exists));
  EXPECT_EQ(fs().createFolder(path("file")), errorNumber(std::errc::file_exists));
  // Unlike the makeFolder helper, createFolder does not make missing parents.
  EXPECT_EQ(fs().createFolder(path("missing/dir")), errorNumber(std::errc::no_such_file_or_directory));
  EXPECT_EQ(fs().removeFile(path("dir")), errorNumber(std::errc::is_a_directory));
  EXPECT_EQ(fs().removeFile(path("missing")), errorNumber(std::errc::no_such_file_or_directory));
  EXPECT_EQ(fs().removeFile(path("file")), 0);
  EXPECT_EQ(names(""), (std::set<std::string>{"dir"}));
  EXPECT_EQ(fs().syncFolder(path("missing")), errorNumber(std::errc::no_such_file_or_directory));
}

// Links among a path's folders and its "." and ".." parts lead to the same file on both; a link
// at the end of a path is looked at, moved and listed as the system does.
TEST_P(FileSystemContractTest, LinksAndDotPartsLeadWhereTheSystemGoes) {
  makeFolder("dir/sub");
  write("dir/a", "a");
  makeLink("link", "dir");
  // Resolved from "dir/sub", where the link lies, so "up" leads back to "dir".
  makeLink("dir/sub/up", "../");
  makeLink("absolute", path("dir"));
  const std::unique_ptr<PathProbe> probe = fs().openPathProbe();
  // Device and inode together identify a file, so equal pairs mean two spellings reach the same
  // one. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
  // value.
  const auto identity = [](const PathFacts& facts) {
    EXPECT_EQ(facts.state, PathFacts::State::Present);
    return std::make_pair(facts.device, facts.inode);
  };
  const auto dir = identity(probe->lookAtFolder(path("dir/")));
  const auto a = identity(probe->look(path("dir/"), "a"));
  // The last spelling, step by step: "link" leads to "dir", then "sub", "up" back to "dir", "sub"
  // again, and ".." to "dir".
  for (const char* spelling : {"link/", "absolute/", "dir/sub/../", "dir/sub/up/", "dir/./", "link/sub/up/sub/../"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(identity(probe->lookAtFolder(path(spelling))), dir);
    EXPECT_EQ(identity(probe->look(path(spelling), "a")), a);
    EXPECT_EQ(identity(probe->look(path(spelling), ".")), dir);
  }
  EXPECT_EQ(identity(probe->look(path("dir/sub/"), "..")), dir);
  EXPECT_NE(identity(probe->look(path(""), "link")), dir) << "a link at the end is the link";
  EXPECT_NE(identity(probe->look(path("dir/sub/"), "up")), dir);
  EXPECT_EQ(probe->lookAtFolder(path("dir/a/")).state, PathFacts::State::FolderMissing);
  EXPECT_EQ(probe->lookAtFolder(path("missing/")).state, PathFacts::State::FolderMissing);
  // The path must be walked, not shortened as text: "missing/../dir/" would otherwise become
  // "dir/" and be found.
  EXPECT_EQ(probe->lookAtFolder(path("missing/../dir/")).state, PathFacts::State::FolderMissing);
  // Likewise ".." after a file does not lead back to the folder around it.
  EXPECT_EQ(probe->look(path("dir/a/../"), "a").state, PathFacts::State::FolderMissing);
  EXPECT_EQ(probe->look(path("missing/"), "..").state, PathFacts::State::FolderMissing);
  // isDirectory and listDirectory follow a link at the end of the path, whereas look gives the
  // link itself.
  EXPECT_TRUE(fs().isDirectory(path("link")));
  EXPECT_EQ(names("link"), (std::set<std::string>{"a", "sub"}));
  EXPECT_EQ(read("dir/sub/up/a"), "a");

  // A move of the link moves the link; once the probe forgets, the paths lead where the move
  // took them.
  EXPECT_EQ(probe->lookAtFolder(path("moved/")).state, PathFacts::State::FolderMissing);
  EXPECT_EQ(fs().moveFile(path("link"), path("moved")), 0);
  // The probe has already answered for "moved/" and "link/", and both answers are out of date
  // after the move, so it must forget before it is asked again.
  probe->forget();
  EXPECT_EQ(identity(probe->lookAtFolder(path("moved/"))), dir);
  EXPECT_EQ(probe->lookAtFolder(path("link/")).state, PathFacts::State::FolderMissing);
  EXPECT_EQ(names(""), (std::set<std::string>{"absolute", "dir", "moved"}));
  EXPECT_EQ(names("moved"), (std::set<std::string>{"a", "sub"}));
}

TEST_P(FileSystemContractTest, ErrorTextsAreTheSystems) {
  // The expected texts come from the real file system at run time, so no wording is fixed here.
  RealFileSystem real;
  for (std::errc error : {std::errc::no_such_file_or_directory, std::errc::file_exists, std::errc::no_space_on_device}) {
    EXPECT_EQ(fs().errorText(errorNumber(error)), real.errorText(errorNumber(error)));
  }
}

// false runs on the real disk and true in memory, matching the fixture's constructor; the lambda
// names the two runs accordingly.
INSTANTIATE_TEST_SUITE_P(Both, FileSystemContractTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& kind) { return kind.param ? "InMemory" : "Real"; });

}  // namespace
}  // namespace tavisto
