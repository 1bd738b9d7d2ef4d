// The journal on the real disk: a disk that fills up in the middle of a journal line, and
// moves that depend on one another undone through the real file system.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/rename_run.h"
#include "core/undo_files.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"
#include "testing/entry_cells.h"
#include "testing/recording_user_interface.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

std::vector<std::string> wholeLines(const std::string& bytes, bool* cutShort) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  *cutShort = start != bytes.size();
  return lines;
}

// A small tmpfs mounted over a folder for as long as it lives.
class SmallTmpfs {
 public:
  SmallTmpfs(const std::string& folder, const char* size) : m_folder(folder) {
    const std::string options = std::string("size=") + size + ",mode=0700";
    m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallTmpfs() {
    if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
  }
  bool mounted() const { return m_mounted; }

 private:
  std::string m_folder;
  bool m_mounted = false;
};

class JournalTest : public ::testing::Test {
 protected:
  void setRows(const std::vector<std::vector<std::string>>& rows) { setEntryRows(entries, rows); }

  TempFolder folder;
  EntryList entries;
  RecordingUserInterface ui;
  RealFileSystem fs;
};

// The program folder on a tmpfs that fills up while the journal is written: the run stops
// with an error, both undo files hold whole lines only and the same number of them, each
// naming a move that was made, and the undo brings every journalled file back.
TEST_F(JournalTest, AFullDiskLeavesWholeLinesThatUndoTheRun) {
  folder.makeFolder("program");
  SmallTmpfs tmpfs(folder / "program", "32k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (it needs CAP_SYS_ADMIN)";
  // Six of the eight pages are taken, one is left for each undo file; the names are long, so
  // the journal fills them fast.
  folder.write("program/filler", std::string(6 * 4096, 'f'));
  folder.makeFolder("files");
  const std::string files = folder / "files/";
  const std::string stem(180, 'n');
  constexpr int kFiles = 200;
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < kFiles; ++i) {
    folder.write("files/" + stem + std::to_string(i), std::to_string(i));
    rows.push_back({files, stem + std::to_string(i), files, stem + std::to_string(i) + "_x"});
  }
  setRows(rows);
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  Workspace workspace{entries, ui, fs, folder / "program/"};
  EXPECT_THROW(ExecuteRename(workspace), Error);

  bool oldCut = false;
  bool newCut = false;
  const auto olds = wholeLines(folder.read("program/~tmp_old.txt"), &oldCut);
  const auto news = wholeLines(folder.read("program/~tmp_new.txt"), &newCut);
  EXPECT_FALSE(oldCut);
  EXPECT_FALSE(newCut);
  ASSERT_EQ(olds.size(), news.size());
  ASSERT_GT(news.size(), 0u);
  ASSERT_LT(news.size(), static_cast<std::size_t>(kFiles));
  int moved = 0;
  for (int i = 0; i < kFiles; ++i) moved += folder.exists("files/" + stem + std::to_string(i) + "_x") ? 1 : 0;
  EXPECT_EQ(moved, static_cast<int>(news.size()) + 1) << "the move whose line failed is the only one unrecorded";
  for (std::size_t k = 0; k < news.size(); ++k) {
    EXPECT_EQ(olds[k], files + stem + std::to_string(k));
    EXPECT_EQ(news[k], olds[k] + "_x");
  }

  std::filesystem::remove(folder / "program/filler");
  LoadUndoFiles(workspace);
  EXPECT_EQ(ExecuteRename(workspace), 0);
  for (std::size_t k = 0; k < news.size(); ++k) EXPECT_TRUE(folder.exists("files/" + stem + std::to_string(k))) << k;
}

// A chain (b to c, then a to b) and a file renamed before its own folder, undone on the disk.
TEST_F(JournalTest, DependentMovesAreUndoneExactly) {
  folder.makeFolder("files/dir");
  const std::string files = folder / "files/";
  folder.write("files/a", "A");
  folder.write("files/b", "B");
  folder.write("files/dir/f", "F");
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  ui.setOption(Option::ConfigNoDirEdit, true);
  Workspace workspace{entries, ui, fs, folder.path()};
  setRows({{files, "b", files, "c"},
           {files, "a", files, "b"},
           {files + "dir/", "f", files + "dir/", "g"},
           {files, "dir", files, "dir2"}});
  ASSERT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(folder.read("files/c"), "B");
  EXPECT_EQ(folder.read("files/dir2/g"), "F");

  LoadUndoFiles(workspace);
  ASSERT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(folder.read("files/a"), "A");
  EXPECT_EQ(folder.read("files/b"), "B");
  EXPECT_EQ(folder.read("files/dir/f"), "F");
  EXPECT_FALSE(folder.exists("files/c"));
  EXPECT_FALSE(folder.exists("files/dir2"));
}

}  // namespace
}  // namespace tavisto
