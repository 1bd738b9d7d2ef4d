// Moves on FUSE file systems from Debian that refuse RENAME_NOREPLACE: bindfs over a folder
// (hard links work) and exFAT (no hard links; it folds letter case and gives each spelling
// its own inode number); and the undo files on bindfs, mapped, and written where its direct
// I/O refuses mappings; and a reservation a killed move left on exFAT, removed by the next run.
// The test mounts each itself and is skipped, saying why, where it cannot (no /dev/fuse, no
// right to mount, a program missing).
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/entry_list.h"
#include "core/rename_run.h"
#include "core/undo_files.h"
#include "core/workspace.h"
#include "platform/mapped_file.h"
#include "platform/move_file.h"
#include "platform/posix/move_file_steps.h"
#include "platform/real_file_system.h"
#include "testing/entry_cells.h"
#include "testing/recording_user_interface.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    ::pclose(pipe);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string shellWord(const std::string& path) { return "'" + path + "'"; }

bool has(const char* program) { return run(std::string("command -v ") + program); }

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A FUSE file system mounted at root() for one test, unmounted afterwards.
class FuseTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!m_mounted) return;
    if (!run("umount " + shellWord(m_mountPoint))) run("fusermount -u " + shellWord(m_mountPoint));
    if (!m_loopDevice.empty()) run("losetup -d " + m_loopDevice);
  }

  // Mounts with the command given the mount point's path last; skips where that cannot be.
  void mount(const std::string& command, const std::string& name) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no usable /dev/fuse: " << name << " not mounted";
    m_mountPoint = m_folder / "mount";
    fs::create_directory(m_mountPoint);
    if (!run(command + " " + shellWord(m_mountPoint))) GTEST_SKIP() << name << " could not be mounted here";
    m_mounted = true;
    root = m_mountPoint + "/";
    const std::string probe = root + "probe";
    std::ofstream(probe) << "p";
    const int refused = ::renameat2(AT_FDCWD, probe.c_str(), AT_FDCWD, (root + "probe2").c_str(), RENAME_NOREPLACE);
    const int error = errno;
    fs::remove(root + "probe");
    fs::remove(root + "probe2");
    if (refused == 0 || error != EINVAL) GTEST_SKIP() << name << " takes RENAME_NOREPLACE on this kernel";
  }

  // With options "-o direct_io" the mount refuses shared mappings of its files.
  void mountBindfs(const std::string& options = {}) {
    if (!has("bindfs")) GTEST_SKIP() << "bindfs is not installed (scripts/setup-packages)";
    m_folder.makeFolder("under");
    mount("bindfs " + options + " " + shellWord(m_folder / "under"), "bindfs");
  }

  void mountExfat() {
    if (!has("mkfs.exfat") || !has("mount.exfat-fuse") || !has("losetup")) {
      GTEST_SKIP() << "exfatprogs, exfat-fuse or losetup is not installed (scripts/setup-packages)";
    }
    const std::string image = m_folder / "exfat.img";
    std::ofstream(image).close();
    fs::resize_file(image, 32 << 20);
    if (!run("mkfs.exfat " + shellWord(image))) GTEST_SKIP() << "mkfs.exfat failed";
    m_loopDevice = output("losetup -f --show " + shellWord(image));
    if (m_loopDevice.empty()) GTEST_SKIP() << "no loop device for the exFAT image";
    mount("mount.exfat-fuse " + m_loopDevice, "exFAT");
    if (!m_mounted) run("losetup -d " + m_loopDevice);
  }

  std::string root;  // the mounted file system, ending with '/'

 private:
  TempFolder m_folder;
  std::string m_mountPoint;
  std::string m_loopDevice;
  bool m_mounted = false;
};

// Moves of many sources race another thread that creates each target exclusively. For each
// target one side wins: either the move took it and the other's create failed, or the other
// made it first and the move failed; never are both told they won, and nothing is lost.
void raceForTargets(const std::string& root, bool folders) {
  constexpr int kRounds = 400;
  const auto source = [&](int i) { return root + "source-" + std::to_string(i); };
  const auto target = [&](int i) { return root + "target-" + std::to_string(i); };
  for (int i = 0; i < kRounds; ++i) {
    if (folders) {
      fs::create_directory(source(i));
      std::ofstream(source(i) + "/inside") << "source " << i;
    } else {
      std::ofstream(source(i)) << "source " << i;
    }
  }
  std::vector<int> moved(kRounds, -1);
  std::vector<char> intruded(kRounds, 0);
  // Round by round: the move starts, and the other thread creates the target after a random
  // pause of up to a few hundred microseconds, so that its create falls before, within and
  // after the move's steps.
  std::atomic<int> started{-1};
  std::atomic<int> intruderDone{-1};
  std::thread intruder([&] {
    std::mt19937 random(12345);
    for (int i = 0; i < kRounds; ++i) {
      while (started < i) std::this_thread::yield();
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 400);
      while (std::chrono::steady_clock::now() < until) {
      }
      if (folders) {
        intruded[static_cast<std::size_t>(i)] = ::mkdir(target(i).c_str(), 0700) == 0;
      } else if (int fd = ::open(target(i).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0) {
        intruded[static_cast<std::size_t>(i)] = 1;
        const std::string mark = "theirs " + std::to_string(i);
        EXPECT_EQ(::write(fd, mark.data(), mark.size()), static_cast<ssize_t>(mark.size()));
        ::close(fd);
      }
      intruderDone = i;
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    started = i;
    moved[static_cast<std::size_t>(i)] = moveFile(source(i), target(i));
    while (intruderDone < i) std::this_thread::yield();
  }
  intruder.join();

  int movesWon = 0;
  for (int i = 0; i < kRounds; ++i) {
    SCOPED_TRACE(i);
    const int result = moved[static_cast<std::size_t>(i)];
    const bool theirs = intruded[static_cast<std::size_t>(i)] != 0;
    const std::string mine = "source " + std::to_string(i);
    if (result == 0) {
      ++movesWon;
      EXPECT_FALSE(theirs) << "the move replaced what another program had just made";
      EXPECT_FALSE(fs::exists(source(i)));
      EXPECT_EQ(readAll(folders ? target(i) + "/inside" : target(i)), mine);
      continue;
    }
    EXPECT_EQ(result, EEXIST);
    EXPECT_TRUE(theirs);
    EXPECT_EQ(readAll(folders ? source(i) + "/inside" : source(i)), mine);
    if (folders) {
      EXPECT_TRUE(fs::is_empty(target(i)));
    } else {
      EXPECT_EQ(readAll(target(i)), "theirs " + std::to_string(i));
    }
  }
  // Nothing was left behind, neither a reservation nor a temporary name.
  EXPECT_EQ(listing(root).size(), static_cast<std::size_t>(kRounds + (kRounds - movesWon)));
}

TEST_F(FuseTest, BindfsRaceForFileTargets) {
  mountBindfs();
  if (IsSkipped()) return;
  raceForTargets(root, false);
}

TEST_F(FuseTest, BindfsRaceForFolderTargets) {
  mountBindfs();
  if (IsSkipped()) return;
  raceForTargets(root, true);
}

TEST_F(FuseTest, ExfatRaceForFileTargets) {
  mountExfat();
  if (IsSkipped()) return;
  raceForTargets(root, false);
}

TEST_F(FuseTest, ExfatRaceForFolderTargets) {
  mountExfat();
  if (IsSkipped()) return;
  raceForTargets(root, true);
}

// Names that differ only in letter case are one entry on exFAT, under two inode numbers.
TEST_F(FuseTest, ExfatCaseOnlyRenames) {
  mountExfat();
  if (IsSkipped()) return;
  struct Case {
    const char* from;
    const char* to;
    bool folder;
  };
  const Case cases[] = {
      {"a.txt", "A.txt", false},
      {"Mixed Case.TXT", "mixed case.txt", false},
      {"dir", "DIR", true},
      {"\xC3\xA9t\xC3\xA9.txt", "\xC3\x89T\xC3\x89.txt", false},  // été, ÉTÉ
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const std::string from = root + c.from;
    const std::string to = root + c.to;
    const std::string inside = c.folder ? from + "/inside" : from;
    if (c.folder) fs::create_directory(from);
    std::ofstream(inside) << "kept";
    ASSERT_EQ(moveFile(from, to), 0);
    EXPECT_EQ(listing(root), std::set<std::string>{c.to});
    EXPECT_EQ(readAll(c.folder ? to + "/inside" : to), "kept");
    fs::remove_all(to);
  }
}

// Another file that the target's spelling folds onto is still never replaced.
TEST_F(FuseTest, ExfatFoldedTargetOfAnotherFileIsKept) {
  mountExfat();
  if (IsSkipped()) return;
  std::ofstream(root + "a.txt") << "a";
  std::ofstream(root + "b.txt") << "b";
  EXPECT_EQ(moveFile(root + "b.txt", root + "A.TXT"), EEXIST);
  EXPECT_EQ(listing(root), (std::set<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(readAll(root + "a.txt"), "a");
  EXPECT_EQ(readAll(root + "b.txt"), "b");
}

// A log file is written whole on the mount: mapped, its writes are there before their flush;
// else they are there from their flush on.
void writeLogFile(const std::string& root, bool mapped) {
  const std::string path = root + "log";
  Opened<OutputFile> opened = createLogFile(path);
  ASSERT_NE(opened.file, nullptr) << opened.error;
  ASSERT_EQ(opened.file->write("one\r\n"), 0);
  EXPECT_EQ(readAll(path).starts_with("one\r\n"), mapped);
  ASSERT_EQ(opened.file->flush(), 0);
  EXPECT_TRUE(readAll(path).starts_with("one\r\n"));
  std::string lines = "one\r\n";
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "/a/path/number_" + std::to_string(i) + "\r\n";
    ASSERT_EQ(opened.file->write(line), 0);
    ASSERT_EQ(opened.file->flush(), 0);
    lines += line;
  }
  ASSERT_EQ(opened.file->sync(), 0);
  ASSERT_EQ(opened.file->close(), 0);
  EXPECT_EQ(readAll(path), lines);
}

TEST_F(FuseTest, BindfsMapsALogFile) {
  mountBindfs();
  if (IsSkipped()) return;
  writeLogFile(root, true);
}

// Direct I/O refuses shared mappings: the log file is written at each flush instead.
TEST_F(FuseTest, BindfsWithDirectIoWritesALogFileAtEachFlush) {
  mountBindfs("-o direct_io");
  if (IsSkipped()) return;
  writeLogFile(root, false);
}

// A rename run whose program folder is on bindfs with direct I/O journals its moves without
// a mapping, and the undo load and run bring every file back.
TEST_F(FuseTest, ARunJournalledWithoutAMappingIsUndone) {
  mountBindfs("-o direct_io");
  if (IsSkipped()) return;
  EntryList entries;
  RecordingUserInterface ui;
  RealFileSystem files;
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  Workspace workspace{entries, ui, files, root};
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "f" + std::to_string(i);
    std::ofstream(root + name) << i;
    rows.push_back({root, name, root, name + "_x"});
  }
  setEntryRows(entries, rows);
  ASSERT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(readAll(root + "f7_x"), "7");
  std::string journalled;
  for (int i = 0; i < 300; ++i) journalled += root + "f" + std::to_string(i) + "_x\r\n";
  EXPECT_EQ(readAll(root + "~tmp_new.txt"), journalled);

  LoadUndoFiles(workspace);
  ASSERT_EQ(ExecuteRename(workspace), 0);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(readAll(root + "f" + std::to_string(i)), std::to_string(i));
}

// A move on exFAT killed right after it reserved its target leaves an empty file there, with
// the file still at its old name. The reservation keeps its mark on exFAT, so the next run,
// finding the move in the note the killed run left, removes it, and only it: the file keeps
// its old name and bytes, and an empty file of the user's beside it stays.
TEST_F(FuseTest, AReservationAKilledMoveLeftOnExfatGoesAtTheNextRun) {
  mountExfat();
  if (IsSkipped()) return;
  std::ofstream(root + "a") << "a";
  std::ofstream(root + "z2") << "z";
  std::ofstream(root + "x") << "x";
  std::ofstream(root + "users-empty").close();
  // The move, killed as its reservation is made.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct KilledAtTheReservation : MoveCalls {
      int reserveFile(const std::string& path, struct stat& reserved) override {
        MoveCalls::reserveFile(path, reserved);
        ::_exit(0);
      }
    } calls;
    moveFile(root + "a", root + "a2", calls);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the move did not reserve its target";
  ASSERT_TRUE(fs::exists(root + "a2"));

  // The killed run's record (an earlier move, z to z2) and its note of the move a to a2.
  TempFolder program;
  program.write("~tmp_old.txt", root + "z\r\n");
  program.write("~tmp_new.txt", root + "z2\r\n");
  const std::string noted = "1 1\r\n" + root + "a\r\n" + root + "a2\r\n";
  program.write("~tmp_inflight.txt", noted + "#" + std::to_string(noted.size()) + "\r\n");
  EntryList entries;
  RecordingUserInterface ui;
  RealFileSystem files;
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  Workspace workspace{entries, ui, files, program.path()};
  setEntryRows(entries, {{root, "x", root, "x2"}});
  ASSERT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(listing(root), (std::set<std::string>{"a", "users-empty", "x2", "z2"}));
  EXPECT_EQ(readAll(root + "a"), "a");
}

}  // namespace
}  // namespace tavisto
