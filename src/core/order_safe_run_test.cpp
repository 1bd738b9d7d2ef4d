#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/path_parts.h"
#include "core/rename_check.h"
#include "core/rename_plan.h"
#include "core/rename_run.h"
#include "core/undo_files.h"
#include "core/undo_history.h"
#include "core/workspace.h"
#include "testing/entry_cells.h"
#include "testing/memory_file_system.h"
#include "testing/recording_user_interface.h"

namespace tavisto {
namespace {

constexpr const char* kDone = "  ○";
constexpr const char* kFailed = "×変更失敗";
constexpr const char* kUnchanged = "  △変更無し";
const std::string kProgramFolder = "/p/";
const std::string kFiles = "/f/";

using Contents = std::map<std::string, std::string>;  // name in /f/ -> bytes

// Order-safe runs over files in /f/, each file holding its own first name, so that where every
// file went can be read off the folder.
class OrderSafeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.addFolder(kProgramFolder);
    fs.addFolder(kFiles);
    ui.setOption(Option::OrderSafeRename, true);
    ui.setOption(Option::ConfigConfilmNameEdit, true);
  }
  void addFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) fs.addFile(kFiles + name, name);
  }
  // Rows "old>new" within /f/.
  void setRenames(const std::vector<std::string>& renames) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& rename : renames) {
      const std::size_t cut = rename.find('>');
      rows.push_back({kFiles, rename.substr(0, cut), kFiles, rename.substr(cut + 1)});
    }
    setEntryRows(entries, rows);
  }
  Contents contents() {
    Contents result;
    fs.listDirectory(kFiles, [&](std::string_view name) { result.emplace(name, fs.contents(kFiles + std::string(name))); });
    return result;
  }
  std::vector<std::string> marks() const { return columnCells(entries, EDIT_STATE); }
  // Loads the undo files and runs them with the order-safe option as given.
  void undo(bool orderSafe) {
    ui.setOption(Option::OrderSafeRename, orderSafe);
    LoadUndoFiles(workspace);
    ExecuteRename(workspace);
    ui.setOption(Option::OrderSafeRename, true);
  }
  // The number of loaded rows that the check before a run calls a cycle.
  int cycleRows() {
    const RenamePlan plan(workspace);
    RenameCheck check(plan);
    check.completeOnDisk(*fs.openPathProbe());
    int cycles = 0;
    for (int row = 1; row <= check.entryCount(); ++row) {
      cycles += check.kind(row) == RowCheck::Cycle;
      EXPECT_TRUE(check.kind(row) == RowCheck::Cycle || willMove(check.kind(row))) << row;
    }
    return cycles;
  }

  EntryList entries;
  RecordingUserInterface ui;
  MemoryFileSystem fs;
  Workspace workspace{entries, ui, fs, kProgramFolder};
};

struct Case {
  const char* what;
  std::vector<std::string> files;
  std::vector<std::string> renames;
  Contents after;
  std::vector<std::string> marks;
  std::size_t moves;  // moves made, temporary ones included
  // The undo without the order-safe option: the rows of swaps and cycles are refused, the
  // others move back.
  int undoCycleRows;
  Contents afterUndoInRowOrder;
};

// The undo loads one row per file moved, without temporary names: with the order-safe option
// it brings every file back; without it, the check calls the rows of a swap or cycle a cycle
// and they fail, while the other rows move back.
TEST_F(OrderSafeRunTest, SwapsChainsAndCyclesSucceedAndAreUndoneExactly) {
  const Contents untouched{{"a", "a"}, {"b", "b"}, {"c", "c"}};
  const std::vector<Case> cases = {
      {"a swap", {"a", "b"}, {"a>b", "b>a"}, {{"a", "b"}, {"b", "a"}}, {kDone, kDone}, 3, 2, {{"a", "b"}, {"b", "a"}}},
      {"a cycle of three", {"a", "b", "c"}, {"a>b", "b>c", "c>a"}, {{"a", "c"}, {"b", "a"}, {"c", "b"}},
       {kDone, kDone, kDone}, 4, 3, {{"a", "c"}, {"b", "a"}, {"c", "b"}}},
      {"a chain in the wrong order", {"a", "b"}, {"a>b", "b>c"}, {{"b", "a"}, {"c", "b"}}, {kDone, kDone}, 2, 0,
       {{"a", "a"}, {"b", "b"}}},
      {"a cycle and a chain in one folder",
       {"a", "b", "c", "d"},
       {"c>d", "a>b", "d>e", "b>a", "x>x"},
       {{"a", "b"}, {"b", "a"}, {"d", "c"}, {"e", "d"}},
       {kDone, kDone, kDone, kDone, kUnchanged},
       5,
       2,
       {{"a", "b"}, {"b", "a"}, {"c", "c"}, {"d", "d"}}},
      {"a case-only swap", {"a", "A"}, {"a>A", "A>a"}, {{"A", "a"}, {"a", "A"}}, {kDone, kDone}, 3, 2,
       {{"A", "a"}, {"a", "A"}}},
      {"a chain into a swap", {"a", "b", "c"}, {"a>b", "b>a", "c>a"}, {{"a", "b"}, {"b", "a"}, {"c", "c"}},
       {kDone, kDone, kFailed}, 3, 2, {{"a", "b"}, {"b", "a"}, {"c", "c"}}},
      {"a swap broken by an earlier row taking one of its names",
       {"a", "b", "c"},
       {"c>a", "a>b", "b>a"},
       untouched,
       {kFailed, kFailed, kFailed},
       0,
       0,
       untouched},
      {"rows that fail anyway are not tried",
       {"a", "b", "c", "taken"},
       {"a>n", "b>n", "c>taken", "c>"},
       {{"c", "c"}, {"n", "a"}, {"b", "b"}, {"taken", "taken"}},
       {kDone, kFailed, kFailed, kFailed},
       1,
       0,
       {{"a", "a"}, {"b", "b"}, {"c", "c"}, {"taken", "taken"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Contents before;
    const auto run = [&] {
      fs.remove(kFiles);
      fs.remove(kProgramFolder);
      fs.addFolder(kProgramFolder);
      fs.addFolder(kFiles);
      addFiles(c.files);
      before = contents();
      setRenames(c.renames);
      fs.moves.clear();
      const int failures = static_cast<int>(std::count(c.marks.begin(), c.marks.end(), std::string(kFailed)));
      EXPECT_EQ(ExecuteRename(workspace), failures);
    };
    run();
    EXPECT_EQ(contents(), c.after);
    EXPECT_EQ(marks(), c.marks);
    std::size_t moves = 0;
    for (const MemoryFileSystem::Move& move : fs.moves) moves += move.from.starts_with(kFiles);
    EXPECT_EQ(moves, c.moves);
    if (moves == 0) continue;  // a run that moves nothing keeps the last record

    ui.setOption(Option::OrderSafeRename, false);
    LoadUndoFiles(workspace);
    EXPECT_EQ(cycleRows(), c.undoCycleRows);
    for (const std::string& name : columnCells(entries, FILE_NAME)) EXPECT_FALSE(name.starts_with(".~tavisto-")) << name;
    undo(false);
    EXPECT_EQ(contents(), c.afterUndoInRowOrder);

    run();
    undo(true);
    EXPECT_EQ(contents(), before);
  }
}

// A cycle with a folder and paths inside it: once the folder has moved, the paths of the cycle
// that lay in it are taken where it went, and the temporary name lies outside every folder of
// the cycle. The undo goes back the same way.
TEST_F(OrderSafeRunTest, ACycleWithAFolderTakesThePathsInItAlong) {
  struct FolderCase {
    const char* what;
    std::vector<std::string> files;    // in /f/, each holding its path
    std::vector<std::string> renames;  // "old>new", paths in /f/
    std::map<std::string, std::string> after;  // every path in /f/, a folder as "(folder)"
  };
  const FolderCase cases[] = {
      {"a file moved into the folder that leaves its name",
       {"a", "c", "sub/x", "sub/y"},
       {"a>sub", "sub/y>a", "c>sub/y", "sub>c"},
       {{"a", "sub/y"}, {"c", "(folder)"}, {"c/x", "sub/x"}, {"c/y", "c"}, {"sub", "a"}}},
      {"a folder and the folders in it trade places",
       {"sub/y", "sub/x/z/q"},
       {"sub>sub/x/z", "sub/x>sub", "sub/x/z>sub/x"},
       {{"sub", "(folder)"}, {"sub/z", "(folder)"}, {"sub/z/x", "(folder)"}, {"sub/z/x/q", "sub/x/z/q"},
        {"sub/z/y", "sub/y"}}},
  };
  ui.setOption(Option::ConfigNoDirEdit, true);
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs.remove(kFiles);
    for (const std::string& file : c.files) fs.addFile(kFiles + file, file);
    const auto before = fs.treeUnder(kFiles);
    std::vector<std::vector<std::string>> rows;
    for (const std::string& rename : c.renames) {
      const std::size_t cut = rename.find('>');
      const std::string from = kFiles + rename.substr(0, cut);
      const std::string to = kFiles + rename.substr(cut + 1);
      rows.push_back({std::string(folderPart(from)), std::string(namePart(from)), std::string(folderPart(to)),
                      std::string(namePart(to))});
    }
    setEntryRows(entries, rows);
    fs.moves.clear();
    EXPECT_EQ(ExecuteRename(workspace), 0);
    EXPECT_EQ(fs.treeUnder(kFiles), c.after);
    for (const MemoryFileSystem::Move& move : fs.moves) {
      if (namePart(move.to).starts_with(".~tavisto-")) {
        EXPECT_EQ(folderPart(move.to), kFiles) << move.to;
      }
    }
    undo(true);
    EXPECT_EQ(fs.treeUnder(kFiles), before);
  }
}

TEST_F(OrderSafeRunTest, AChainOfAHundredInTheWorstOrder) {
  std::vector<std::string> renames;
  for (int i = 0; i < 100; ++i) {
    fs.addFile(kFiles + "f" + std::to_string(i), std::to_string(i));
    renames.push_back("f" + std::to_string(i) + ">f" + std::to_string(i + 1));
  }
  setRenames(renames);
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_FALSE(fs.exists(kFiles + "f0"));
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(fs.contents(kFiles + "f" + std::to_string(i)), std::to_string(i - 1));
  EXPECT_EQ(ui.status(), "処理完了 総数=100  成功=100  変更無し=0");
}

TEST_F(OrderSafeRunTest, TenThousandRowsInFiveThousandSwaps) {
  std::vector<std::string> renames;
  for (int i = 0; i < 10000; i += 2) {
    const std::string a = "s" + std::to_string(i), b = "s" + std::to_string(i + 1);
    addFiles({a, b});
    renames.push_back(a + ">" + b);
    renames.push_back(b + ">" + a);
  }
  setRenames(renames);
  fs.moves.clear();
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(fs.contents(kFiles + "s0"), "s1");
  EXPECT_EQ(fs.contents(kFiles + "s9999"), "s9998");
  EXPECT_EQ(fs.pathsUnder(kFiles).size(), 10000u) << "no temporary name left";
  EXPECT_EQ(ui.status(), "処理完了 総数=10000  成功=10000  変更無し=0");
}

// A move of a cycle fails: the moves made are undone in reverse, every row of the cycle fails
// and says why, and the other rows go on.
TEST_F(OrderSafeRunTest, ACycleThatCannotCompleteIsMovedBack) {
  addFiles({"a", "b", "c", "d"});
  setRenames({"a>b", "b>c", "c>a", "d>e"});
  fs.beforeMove = [&](const MemoryFileSystem::Move& move) {
    return move.from == kFiles + "b" ? static_cast<int>(std::errc::permission_denied) : 0;
  };
  EXPECT_EQ(ExecuteRename(workspace), 3);
  EXPECT_EQ(marks(), (std::vector<std::string>{kFailed, kFailed, kFailed, kDone}));
  EXPECT_EQ(ui.failureReasons.at(2), fs.moveErrorText(static_cast<int>(std::errc::permission_denied)));
  EXPECT_EQ(ui.failureReasons.at(1), "入れ替え・循環の他の行が変更できなかったため、元に戻しました");
  EXPECT_EQ(contents(), (Contents{{"a", "a"}, {"b", "b"}, {"c", "c"}, {"e", "d"}}));
  fs.beforeMove = nullptr;
  undo(false);
  EXPECT_EQ(contents(), (Contents{{"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}}));
}

// Another program takes a name of a swap while it runs: that file cannot go back, so it stays
// under its temporary name, which the journal holds; no file is lost or replaced.
TEST_F(OrderSafeRunTest, ANameTakenDuringASwapLosesNothing) {
  addFiles({"a", "b"});
  setRenames({"a>b", "b>a"});
  fs.beforeMove = [&](const MemoryFileSystem::Move& move) {
    if (move.to != kFiles + "a" || fs.exists(kFiles + "outsider")) return 0;
    fs.addFile(kFiles + "outsider", "o");
    fs.addFile(kFiles + "a", "outside");
    return static_cast<int>(std::errc::file_exists);
  };
  EXPECT_EQ(ExecuteRename(workspace), 2);
  Contents after = contents();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after["a"], "outside");
  EXPECT_EQ(after["b"], "b");
  EXPECT_EQ(after["outsider"], "o");
  const auto temporary = std::find_if(after.begin(), after.end(), [](const auto& file) { return file.second == "a"; });
  ASSERT_NE(temporary, after.end());
  EXPECT_TRUE(temporary->first.starts_with(".~tavisto-"));
  EXPECT_EQ(fs.contents(kProgramFolder + "~tmp_new.txt"), kFiles + temporary->first + "\r\n");
}

// A run stopped between a move of a cycle and its record (here by a journal that cannot be
// written, as a kill would stop it): the move noted in flight makes the undo exact all the
// same. A run that ends leaves no note behind.
TEST_F(OrderSafeRunTest, AMoveOfACycleStoppedBeforeItsRecordIsUndoneAllTheSame) {
  addFiles({"a", "b", "c"});
  setRenames({"a>b", "b>c", "c>a"});
  fs.failWrites(kProgramFolder + "~tmp_old.next.txt", static_cast<int>(std::errc::no_space_on_device), 2);
  EXPECT_THROW(ExecuteRename(workspace), Error);
  EXPECT_EQ(fs.pathsUnder(kFiles).size(), 3u) << "every file under one name";
  EXPECT_TRUE(fs.exists(kProgramFolder + "~tmp_inflight.txt"));
  fs.failWrites(kProgramFolder + "~tmp_old.next.txt", 0, std::numeric_limits<int>::max());
  undo(false);
  EXPECT_EQ(contents(), (Contents{{"a", "a"}, {"b", "b"}, {"c", "c"}}));

  setRenames({"a>b", "b>a"});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_inflight.txt"));
}

// The history lists a record by what its undo does: a swap and a file moved on are three
// files going back, named as they were, though the run made four moves, one through a
// temporary name.
TEST_F(OrderSafeRunTest, ARecordIsSummedUpByTheFilesItsUndoMovesBack) {
  addFiles({"a", "b", "c"});
  setRenames({"c>d", "a>b", "b>a"});
  ASSERT_EQ(ExecuteRename(workspace), 0);
  const UndoSummary summary = summarizeUndoFiles(workspace, latestUndoRecord(workspace), 5);
  EXPECT_EQ(summary.moves, 3);
  std::vector<std::string> names = summary.firstNames;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(summary.error, "");
}

TEST_F(OrderSafeRunTest, ATemporaryNameThatCannotBeMadeFailsTheCycleAndMovesNothing) {
  addFiles({"a", "b"});
  setRenames({"a>b", "b>a"});
  fs.beforeMove = [&](const MemoryFileSystem::Move& move) {
    return move.to.find(".~tavisto-") != std::string::npos ? static_cast<int>(std::errc::permission_denied) : 0;
  };
  EXPECT_EQ(ExecuteRename(workspace), 2);
  EXPECT_EQ(contents(), (Contents{{"a", "a"}, {"b", "b"}}));
  EXPECT_EQ(fs.contents(kProgramFolder + "~tmp_old.txt"), "");
}

TEST_F(OrderSafeRunTest, WithTheOptionOffASwapFailsAsInRowOrder) {
  ui.setOption(Option::OrderSafeRename, false);
  addFiles({"a", "b"});
  setRenames({"a>b", "b>a"});
  EXPECT_EQ(ExecuteRename(workspace), 2);
  EXPECT_EQ(contents(), (Contents{{"a", "a"}, {"b", "b"}}));
}

}  // namespace
}  // namespace tavisto
