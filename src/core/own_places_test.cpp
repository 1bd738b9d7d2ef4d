#include "core/own_places.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/entry_list.h"
#include "core/load_entries.h"
#include "core/rename_check.h"
#include "core/rename_plan.h"
#include "core/rename_run.h"
#include "core/undo_files.h"
#include "core/workspace.h"
#include "testing/entry_cells.h"
#include "testing/memory_file_system.h"
#include "testing/recording_user_interface.h"

namespace tavisto {
namespace {

using K = RowCheck;

constexpr const char* kFailed = "×変更失敗";
constexpr const char* kDone = "  ○";
const std::string kProgram = "/opt/tavisto/";

// The program in /opt/tavisto/ with its files and a record of an earlier run, a user's file
// beside them, and links that lead to the program folder (/home/user/link) and to the folder
// above it (/home/user/opt).
class OwnPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"tavisto", "tavisto.ini", "~tmp.txt", ".tavisto.lock", "notes.txt",
                             "undo/20260101-000000-000_old.txt", "undo/20260101-000000-000_new.txt"}) {
      fs.addFile(kProgram + name, name);
    }
    fs.addFile(kProgram + "~tmp_old.txt", "/home/user/files/earlier\r\n");
    fs.addFile(kProgram + "~tmp_new.txt", "/home/user/files/later\r\n");
    fs.addFile("/home/user/files/later", "later");
    fs.addFolder(kProgram + "sub");
    fs.addFolder("/opt/other");
    fs.addLink("/home/user/link", kProgram);
    fs.addLink("/home/user/opt", "../../opt");
    workspace.ownFiles = {kProgram + "tavisto", kProgram + "tavisto.ini"};
    ui.setOption(Option::ConfigInDirectory, true);
  }

  // The program's files and folders as they are now, with what each holds.
  std::map<std::string, std::string> programTree() const { return fs.treeUnder(kProgram); }

  // Rows from the paths as a start on them lists them, each renamed to its name and "2".
  void loadRenamed(const std::vector<std::string>& paths) {
    LoadEntries(workspace, paths, LoadSource::CommandLine);
    for (int row = 1; row <= entries.entryCount(); ++row) {
      entries.setCell(DIR_PATH_AFTER, row, entries.cell(DIR_PATH, row));
      entries.setCell(FILE_NAME_AFTER, row, std::string(entries.cell(FILE_NAME, row)) + "2");
    }
  }

  std::vector<std::string> names() const { return columnCells(entries, FILE_NAME); }
  std::vector<std::string> marks() const { return columnCells(entries, EDIT_STATE); }

  EntryList entries;
  RecordingUserInterface ui;
  MemoryFileSystem fs;
  Workspace workspace{entries, ui, fs, kProgram};
};

struct PlaceCase {
  const char* what;
  const char* folder;
  const char* name;
  K kind;
};

TEST_F(OwnPlacesTest, KnowsTheProgramsPlacesByTheirIdentity) {
  const std::vector<PlaceCase> cases = {
      {"the edit file through a link", "/home/user/link/", "~tmp.txt", K::OwnFile},
      {"the settings file through a link", "/home/user/link/", "tavisto.ini", K::OwnFile},
      {"the executable through a link", "/home/user/link/", "tavisto", K::OwnFile},
      {"the settings file by way of ..", "/opt/tavisto/sub/../", "tavisto.ini", K::OwnFile},
      {"an undo file by way of ..", "/opt/tavisto/sub/../", "~tmp_new.txt", K::OwnFile},
      {"the lock through a link above", "/home/user/opt/tavisto/", ".tavisto.lock", K::OwnFile},
      {"the history folder through a link", "/home/user/link/", "undo", K::OwnFile},
      {"a kept record through a link", "/home/user/link/undo/", "20260101-000000-000_old.txt", K::OwnFile},
      {"a name not yet in the history folder", "/home/user/link/undo/", "new.txt", K::OwnFile},
      {"the next record's name, not there yet", "/home/user/link/", "~tmp_old.next.txt", K::OwnFile},
      {"the in-flight note, not there yet", "/opt/tavisto/sub/../", "~tmp_inflight.txt", K::OwnFile},
      {"the program folder through a link above it", "/home/user/opt/", "tavisto", K::OwnFolder},
      {"the program folder as .. of a folder inside it", "/opt/tavisto/sub/", "..", K::OwnFolder},
      {"the program folder as . through a link", "/home/user/link/", ".", K::OwnFolder},
      {"the folder above as .. through a link", "/home/user/link/", "..", K::OwnFolder},
      {"the folder above", "/", "opt", K::OwnFolder},
      {"the root", "/", "", K::OwnFolder},
      {"the folder above by way of .. elsewhere", "/opt/other/", "..", K::OwnFolder},
      {"a link to the program folder is a link", "/home/user/", "link", K::Rename},
      {"a folder inside the program folder", "/opt/tavisto/", "sub", K::Rename},
      {"a file of the user's in the program folder", "/home/user/link/", "notes.txt", K::Rename},
      {"a name that begins like one of the program's", "/home/user/link/", "~tmp.txt.bak", K::Rename},
      {"a folder beside the program folder", "/opt/", "other", K::Rename},
      {"a user's file", "/home/user/files/", "later", K::Rename},
      {"in a folder that is not there", "/nowhere/", "~tmp.txt", K::Rename},
  };
  OwnPlaces own(workspace);
  for (const PlaceCase& c : cases) {
    EXPECT_EQ(own.kindOf(SplitPath{c.folder, c.name}), c.kind) << c.what;
    // Wherever the cells split the path.
    const std::string whole = std::string(c.folder) + c.name;
    EXPECT_EQ(own.kindOf(SplitPath{"", whole}), c.kind) << c.what << ", in one cell";
  }
}

TEST_F(OwnPlacesTest, AProgramFolderSpelledThroughALinkGuardsTheLinkAndTheFoldersOnBothWays) {
  workspace.programFolder = "/home/user/link/";
  OwnPlaces own(workspace);
  for (const PlaceCase& c : std::vector<PlaceCase>{
           {"the link the program folder is spelled through", "/home/user/", "link", K::OwnFolder},
           {"the folder the link is in", "/home/", "user", K::OwnFolder},
           {"the folder it leads to", "/opt/", "tavisto", K::OwnFolder},
           {"the folder above that", "/", "opt", K::OwnFolder},
           {"the edit file", "/opt/tavisto/", "~tmp.txt", K::OwnFile},
           {"a file beside the link", "/home/user/", "files", K::Rename},
       }) {
    EXPECT_EQ(own.kindOf(SplitPath{c.folder, c.name}), c.kind) << c.what;
  }
}

// A start on a link to the program folder lists the program's own files under other paths: the
// check shows each as failing before the run, the question counts them, the run refuses them
// with their reason and moves the rest, and the record stays loadable.
TEST_F(OwnPlacesTest, AStartOnALinkToTheProgramFolderMovesNothingOfTheProgramsOwn) {
  for (const bool orderSafe : {false, true}) {
    SCOPED_TRACE(orderSafe ? "order-safe" : "in row order");
    SetUp();
    ui.setOption(Option::OrderSafeRename, orderSafe);
    loadRenamed({"/home/user/link"});
    const std::vector<std::string> listed = names();
    ASSERT_EQ(listed.size(), 9u);
    const std::map<std::string, std::string> before = programTree();

    // The check before the run, as the window makes it.
    const RenamePlan plan(workspace);
    RenameCheck check(plan);
    std::unique_ptr<PathProbe> probe = fs.openPathProbe();
    check.completeOnDisk(*probe);
    for (int row = 1; row <= check.entryCount(); ++row) {
      const std::string& name = listed[static_cast<std::size_t>(row - 1)];
      const K expected = name == "notes.txt" ? K::Rename : name == "sub" ? K::Rename : K::OwnFile;
      EXPECT_EQ(check.kind(row), expected) << name;
    }
    EXPECT_EQ(check.counts().problems, 7);

    ui.questions.clear();
    ui.failureReasons.clear();
    ExecuteRename(workspace);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].text.find("このうち 7 件は変更できません (既に存在=0, 重複=0, 入れ替え・循環=0, その他=7)"),
              std::string::npos)
        << ui.questions[0].text;
    std::map<std::string, std::string> expected = before;
    for (int row = 1; row <= entries.entryCount(); ++row) {
      const std::string& name = listed[static_cast<std::size_t>(row - 1)];
      if (name == "notes.txt" || name == "sub") {
        EXPECT_EQ(entries.cell(EDIT_STATE, row), kDone) << name;
        continue;
      }
      EXPECT_EQ(entries.cell(EDIT_STATE, row), kFailed) << name;
      EXPECT_EQ(ui.failureReasons[row], "Tavisto自身のファイルです") << name;
    }
    // Only the user's file and folder moved; the record holds those two moves.
    expected.erase("notes.txt");
    expected.emplace("notes.txt2", "notes.txt");
    expected.erase("sub");
    expected.emplace("sub2", "(folder)");
    std::map<std::string, std::string> after = programTree();
    EXPECT_EQ(after.count("~tmp_old.txt"), 1u);
    for (const char* record : {"~tmp_old.txt", "~tmp_new.txt"}) {
      expected.erase(record);
      after.erase(record);
    }
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("undo/"); });
    std::erase_if(expected, [](const auto& entry) { return entry.first.starts_with("undo/"); });
    EXPECT_EQ(after, expected);
    EXPECT_EQ(fs.contents(kProgram + "undo/20260101-000000-000_old.txt"), "undo/20260101-000000-000_old.txt");

    // F8 loads the run's record: the two moves back.
    LoadUndoFiles(workspace);
    EXPECT_EQ(entries.entryCount(), 2);
    fs.remove("/opt");
  }
}

// A start on ".." from a folder inside the program folder, without and with the folder's
// entries listed: the program folder itself, and each of its files, fail before the run.
TEST_F(OwnPlacesTest, AStartOnDotDotFromInsideTheProgramFolderMovesNothingOfItsOwn) {
  workspace.currentFolder = kProgram + "sub";
  ui.setOption(Option::ConfigInDirectory, false);
  loadRenamed({".."});
  ASSERT_EQ(names(), (std::vector<std::string>{".."}));
  const std::map<std::string, std::string> before = programTree();
  ExecuteRename(workspace);
  EXPECT_EQ(marks(), (std::vector<std::string>{kFailed}));
  EXPECT_EQ(ui.failureReasons[1], "Tavistoのプログラムフォルダか、それを含むフォルダです");
  EXPECT_EQ(programTree(), before);
  EXPECT_EQ(fs.contents(kProgram + "~tmp_old.txt"), "/home/user/files/earlier\r\n") << "no move, no new record";

  ui.setOption(Option::ConfigInDirectory, true);
  loadRenamed({".."});
  ExecuteRename(workspace);
  for (int row = 1; row <= entries.entryCount(); ++row) {
    const std::string name(entries.cell(FILE_NAME, row));
    const bool own = name != "notes.txt" && name != "sub";
    EXPECT_EQ(entries.cell(EDIT_STATE, row), own ? kFailed : kDone) << name;
  }
  const std::map<std::string, std::string> after = programTree();
  for (const auto& [path, bytes] : before) {
    const bool movedOrRewritten =
        path == "notes.txt" || path.starts_with("sub") || path.starts_with("~tmp_") || path.starts_with("undo/");
    if (movedOrRewritten) continue;
    EXPECT_EQ(after.count(path), 1u) << path;
  }
  LoadUndoFiles(workspace);
  EXPECT_EQ(entries.entryCount(), 2);
}

// A folder above the program folder, handed over as any other path, fails with its reason;
// the other rows of the run move.
TEST_F(OwnPlacesTest, AFolderAboveTheProgramFolderIsNeverMoved) {
  ui.setOption(Option::ConfigInDirectory, false);
  fs.addFile("/home/user/files/a", "a");
  for (const char* path : {"/opt", "/home/user/opt/tavisto", "/opt/other/..", "/home/user/link/.."}) {
    SCOPED_TRACE(path);
    loadRenamed({path, "/home/user/files/a"});
    ExecuteRename(workspace);
    EXPECT_EQ(marks(), (std::vector<std::string>{kFailed, kDone}));
    EXPECT_EQ(ui.failureReasons[1], "Tavistoのプログラムフォルダか、それを含むフォルダです");
    EXPECT_EQ(fs.contents(kProgram + "tavisto.ini"), "tavisto.ini");
    ASSERT_TRUE(fs.exists("/home/user/files/a2"));
    ASSERT_EQ(fs.moveFile("/home/user/files/a2", "/home/user/files/a"), 0);
  }
}

// Moving a user's file onto one of the program's names by another spelling is refused too,
// and so is a move into its history folder.
TEST_F(OwnPlacesTest, NoFileMovesOntoTheProgramsNamesByAnotherSpelling) {
  ui.setOption(Option::ConfigInDirectory, false);
  ui.setOption(Option::ConfigNoDirEdit, true);
  fs.addFile("/home/user/files/a", "a");
  for (const char* target : {"/home/user/link/~tmp_inflight.txt", "/home/user/link/undo/x.txt",
                             "/opt/tavisto/sub/../~tmp_new.next.txt"}) {
    SCOPED_TRACE(target);
    loadRenamed({"/home/user/files/a"});
    entries.setCell(DIR_PATH_AFTER, 1, "");
    entries.setCell(FILE_NAME_AFTER, 1, target);
    ExecuteRename(workspace);
    EXPECT_EQ(marks(), (std::vector<std::string>{kFailed}));
    EXPECT_EQ(ui.failureReasons[1], "Tavisto自身のファイルです");
    EXPECT_EQ(fs.contents("/home/user/files/a"), "a");
  }
}

// The run looks at each row's paths at its turn: a row whose path an earlier move of the run
// made lead into the program folder (a link moved to the name its folder spells) is refused.
TEST_F(OwnPlacesTest, APathThatAnEarlierMoveLedToTheProgramFolderIsRefusedAtItsTurn) {
  ui.setOption(Option::ConfigInDirectory, false);
  for (const bool orderSafe : {false, true}) {
    SCOPED_TRACE(orderSafe ? "order-safe" : "in row order");
    ui.setOption(Option::OrderSafeRename, orderSafe);
    ui.setOption(Option::ConfigConfilmNameEdit, true);
    fs.addLink("/home/user/away", kProgram);
    setEntryRows(entries, {{"/home/user/", "away", "/home/user/", "later"},
                           {"/home/user/later/", "~tmp.txt", "/home/user/later/", "~tmp.txt2"}});
    ExecuteRename(workspace);
    EXPECT_EQ(marks(), (std::vector<std::string>{kDone, kFailed}));
    EXPECT_EQ(ui.failureReasons[2], "Tavisto自身のファイルです");
    EXPECT_EQ(fs.contents(kProgram + "~tmp.txt"), "~tmp.txt");
    fs.remove("/home/user/later");
  }
}

}  // namespace
}  // namespace tavisto
