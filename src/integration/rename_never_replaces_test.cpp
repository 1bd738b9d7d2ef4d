#include "core/rename_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/entry_list.h"
#include "core/undo_files.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"
#include "testing/recording_user_interface.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

// What may already lie at a target: each must survive a run that tries to move onto it.
enum class Taken { File, Folder, LinkToFile, DanglingLink, HardLinkOfASource };

std::string numbered(const char* stem, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s-%04d", stem, i);
  return name;
}

// Every entry of the folder, with a note of what it is and holds, to compare before and after.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> result;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().string().substr(folder.size());
    if (entry.is_symlink()) {
      result[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      result[name] = "folder";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      result[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return result;
}

// 2,000 entries, every other one aimed at a target that already exists: a file, a folder, a
// link to a file, a dangling link, or another name of a source file. Not one of them is
// replaced, every source whose move failed is still there, and the counters add up.
TEST(RenameNeverReplacesTest, HalfOfTwoThousandTargetsTaken) {
  constexpr int kEntries = 2000;
  TempFolder folder;
  folder.makeFolder("files");
  folder.makeFolder("elsewhere");
  const std::string files = folder / "files/";
  EntryList entries;
  entries.setRowCount(kEntries + 1);
  std::map<std::string, std::string> expected;  // what files/ holds after the run
  for (int i = 0; i < kEntries; ++i) {
    const std::string source = numbered("src", i);
    const std::string target = numbered("dst", i);
    folder.write("files/" + source, "source " + std::to_string(i));
    const int row = i + 1;
    entries.setCell(DIR_PATH, row, files);
    entries.setCell(FILE_NAME, row, source);
    entries.setCell(FILE_NAME_AFTER, row, target);
    if (i % 2 == 0) {
      expected[target] = "source " + std::to_string(i);
      continue;
    }
    expected[source] = "source " + std::to_string(i);
    switch (static_cast<Taken>(i / 2 % 5)) {
      case Taken::File:
        folder.write("files/" + target, "target " + std::to_string(i));
        expected[target] = "target " + std::to_string(i);
        break;
      case Taken::Folder:
        folder.makeFolder("files/" + target);
        folder.write("files/" + target + "/inner", "inner " + std::to_string(i));
        expected[target] = "folder";
        expected[target + "/inner"] = "inner " + std::to_string(i);
        break;
      case Taken::LinkToFile:
        folder.write("elsewhere/" + target, "pointed at " + std::to_string(i));
        fs::create_symlink("../elsewhere/" + target, files + target);
        expected[target] = "link to ../elsewhere/" + target;
        break;
      case Taken::DanglingLink:
        fs::create_symlink("nowhere-" + target, files + target);
        expected[target] = "link to nowhere-" + target;
        break;
      case Taken::HardLinkOfASource:
        fs::create_hard_link(files + source, files + target);
        expected[target] = "source " + std::to_string(i);
        break;
    }
  }
  const auto elsewhere = snapshot(folder / "elsewhere/");

  RecordingUserInterface ui;
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  RealFileSystem realFs;
  Workspace workspace{entries, ui, realFs, folder.path()};
  EXPECT_EQ(ExecuteRename(workspace), kEntries / 2);
  EXPECT_EQ(ui.status(), "処理完了 総数=2000  変換エラー=1000  成功=1000  変更無し=0");

  EXPECT_EQ(snapshot(files), expected);
  EXPECT_EQ(snapshot(folder / "elsewhere/"), elsewhere);
  std::string journalOld;
  std::string journalNew;
  for (int i = 0; i < kEntries; ++i) {
    const int row = i + 1;
    EXPECT_EQ(entries.cell(EDIT_STATE, row), i % 2 == 0 ? "  ○" : "×変更失敗") << row;
    if (i % 2 == 0) {
      journalOld += files + numbered("src", i) + "\r\n";
      journalNew += files + numbered("dst", i) + "\r\n";
    }
  }
  EXPECT_EQ(folder.read("~tmp_old.txt"), journalOld);
  EXPECT_EQ(folder.read("~tmp_new.txt"), journalNew);

  // The journal takes back exactly the moves made, and nothing else.
  LoadUndoFiles(workspace);
  EXPECT_EQ(entries.entryCount(), kEntries / 2);
  EXPECT_EQ(ExecuteRename(workspace), 0);
  for (int i = 0; i < kEntries; i += 2) {
    expected.erase(numbered("dst", i));
    expected[numbered("src", i)] = "source " + std::to_string(i);
  }
  EXPECT_EQ(snapshot(files), expected);
  EXPECT_EQ(snapshot(folder / "elsewhere/"), elsewhere);
}

}  // namespace
}  // namespace tavisto
