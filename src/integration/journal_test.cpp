// The journal on the real disk: a disk that fills up in the middle of a journal line, and
// moves that depend on one another undone through the real file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/rename_run.h"
#include "core/undo_files.h"
#include "core/undo_history.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"
#include "platform/testing/small_tmpfs.h"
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

class JournalTest : public ::testing::Test {
 protected:
  void setRows(const std::vector<std::vector<std::string>>& rows) { setEntryRows(entries, rows); }

  TempFolder folder;
  EntryList entries;
  RecordingUserInterface ui;
  RealFileSystem fs;
};

// The program folder on a tmpfs that fills up while the journal is written: the run stops
// with an error before the move whose record finds no room, both undo files hold whole lines
// only and the same number of them, each naming a move that was made, every move made is
// recorded, and the undo brings every file back.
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
  EXPECT_EQ(moved, static_cast<int>(news.size())) << "a move was made without room for its record";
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

// A symbolic link in place of the history folder is never written through: the run stops
// before any move with an error naming it, and the folder it points to keeps every file it
// held, records beyond the twenty kept included (none pruned); the history lists nothing and
// the record in place stays. A history listing after a half-done swap moves nothing into it.
TEST_F(JournalTest, ALinkInPlaceOfTheHistoryFolderIsNeverFollowed) {
  folder.makeFolder("program");
  folder.makeFolder("elsewhere");
  folder.makeFolder("files");
  for (int i = 10; i < 35; ++i) {
    const std::string stamp = "elsewhere/202001" + std::to_string(i % 28 + 1 + 100).substr(1) + "-0000" +
                              std::to_string(i) + "-000";
    folder.write(stamp + "_old.txt", "old " + std::to_string(i) + "\r\n");
    folder.write(stamp + "_new.txt", "new " + std::to_string(i) + "\r\n");
  }
  folder.write("elsewhere/mine.txt", "mine");
  // The newest one half there, as a swap interrupted in that folder would leave it.
  folder.write("elsewhere/20991231-000000-000_old.txt", "half\r\n");
  std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "program/undo");
  const auto listing = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "elsewhere")) {
      files[entry.path().filename().string()] = folder.read("elsewhere/" + entry.path().filename().string());
    }
    return files;
  };
  const auto before = listing();
  const std::string files = folder / "files/";
  folder.write("files/a", "a");
  folder.write("files/z2", "z");
  folder.write("program/~tmp_old.txt", files + "z\r\n");
  folder.write("program/~tmp_new.txt", files + "z2\r\n");
  setRows({{files, "a", files, "a2"}});
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  Workspace workspace{entries, ui, fs, folder / "program/"};
  try {
    ExecuteRename(workspace);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "履歴フォルダ " + folder / "program/undo" +
                                             " がシンボリックリンクのため使えません。リンクを移すか削除してください");
  }
  EXPECT_TRUE(folder.exists("files/a"));
  EXPECT_FALSE(folder.exists("files/a2"));
  EXPECT_EQ(folder.read("program/~tmp_new.txt"), files + "z2\r\n");
  EXPECT_FALSE(folder.exists("program/~tmp_old.next.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "program/undo"));
  EXPECT_EQ(listing(), before);

  // The record in place half moved into the history: its old side already gone.
  std::filesystem::remove(folder / "program/~tmp_old.txt");
  EXPECT_TRUE(listUndoHistory(workspace).empty());
  EXPECT_EQ(listing(), before);
  EXPECT_TRUE(folder.exists("program/~tmp_new.txt"));
}

}  // namespace
}  // namespace tavisto
