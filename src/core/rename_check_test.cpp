/*
 * Runs RenameCheck over short lists of renames and compares each row's outcome with the expected
 * kind, first from the list's bytes alone and then with a pretended disk. The fixture writes rows
 * into an EntryList; a RenamePlan reads them through the Workspace, and a RenameCheck classifies
 * the plan, asking FakeProbe about the paths. Options and rows are set before the plan and check
 * are made, because the check's constructor already classifies and the list must not change under
 * it. Table-driven tests cover the kinds in both run orders; the others cover folders, precedence,
 * counts, size and a list with nothing to move.
 */
#include "core/rename_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/entry_list.h"
#include "core/workspace.h"
#include "testing/memory_file_system.h"
#include "testing/recording_user_interface.h"

namespace tavisto {
namespace {

using K = RowCheck;

// A disk for the check: files by path, each with its own number, in folders on devices chosen
// by the folder's first part; optionally folding letter case as exFAT does.
class FakeProbe : public PathProbe {
 public:
  // A path given twice, or two spellings that fold to one key, stay one file: emplace keeps the
  // first entry and its number.
  FakeProbe(const std::vector<std::string>& files, bool foldCase) : m_foldCase(foldCase) {
    for (const std::string& file : files) {
      // The size is read before the insertion, so the first file gets number 1 and a new file
      // never reuses a number. Two files on one device must differ here, since the check tells
      // files apart by device and number.
      m_files.emplace(key(file), m_files.size() + 1);
      // Each folder above the file comes to exist as well: "/f/sub/x" adds "/f/" and "/f/sub/".
      // The search starts at 1 to skip the leading slash, so the root is not added here but in the
      // initializer of m_folders.
      for (std::size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        m_folders.insert(key(file.substr(0, slash + 1)));
      }
    }
  }
  // Makes a folder exist that holds no file. The path needs its closing slash, as look() compares
  // whole folder strings.
  void addFolder(const std::string& folder) { m_folders.insert(key(folder)); }

  // Folder and name are joined without a separator, so the folder must end in a slash. Only a file
  // that is found gets the state Present, a device and a number; the check reads any other state
  // of an old path as a missing source.
  PathFacts look(std::string_view folder, std::string_view name) override {
    ++looks;
    PathFacts facts;
    if (!m_folders.contains(key(std::string(folder)))) {
      facts.state = PathFacts::State::FolderMissing;
      return facts;
    }
    // Set before the file is looked for, because a new path is usually still free, and the check
    // compares this device with the source's to tell a copy from a rename.
    facts.folderDevice = deviceOf(folder);
    const auto found = m_files.find(key(std::string(folder) + std::string(name)));
    if (found == m_files.end()) return facts;
    facts.state = PathFacts::State::Present;
    facts.device = deviceOf(folder);
    facts.inode = found->second;
    return facts;
  }

  PathFacts lookAtFolder(std::string_view folder) override {
    PathFacts facts;
    const auto found = m_folders.find(key(std::string(folder)));
    if (found == m_folders.end()) {
      facts.state = PathFacts::State::FolderMissing;
      return facts;
    }
    facts.state = PathFacts::State::Present;
    facts.device = deviceOf(folder);
    // Folder numbers start above the file numbers, so a folder is never taken for a file: with 3
    // files the first folder gets 4. The number depends on the folder's place in the sorted set,
    // so it holds only while no folder or file is added.
    facts.inode = m_files.size() + 1 + static_cast<unsigned long long>(std::distance(m_folders.begin(), found));
    facts.folderDevice = facts.device;
    return facts;
  }
  // Nothing to drop: each look reads the maps afresh.
  void forget() override {}

  // Counts the calls of look() only, not of lookAtFolder(), so that a test can check how many
  // paths the check asked for.
  int looks = 0;

 private:
  std::string key(std::string path) const {
    // The lambda takes unsigned char because tolower is undefined for negative values, which the
    // bytes of a UTF-8 name can be where char is signed. Folding goes byte by byte, so it is meant
    // for ASCII letters.
    if (m_foldCase) std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    return path;
  }
  // Folders under /other/ lie on a second device.
  static unsigned long long deviceOf(std::string_view folder) { return folder.starts_with("/other/") ? 2 : 1; }

  bool m_foldCase;
  std::map<std::string, unsigned long long> m_files;
  std::set<std::string> m_folders{"/"};
};

// The four cells of one list row: the old folder and name, then the new ones. Folders carry their
// closing slash.
struct Row {
  std::string dir;
  std::string name;
  std::string dirAfter;
  std::string nameAfter;
};

class RenameCheckTest : public ::testing::Test {
 protected:
  void setRows(const std::vector<Row>& rows) {
    // Rows count from 1, as in RenameCheck, so the list needs one row more than there are renames;
    // row 0 is left alone.
    entries.setRowCount(static_cast<int>(rows.size()) + 1);
    int r = 1;
    for (const Row& row : rows) {
      entries.setCell(DIR_PATH, r, row.dir);
      entries.setCell(FILE_NAME, r, row.name);
      entries.setCell(DIR_PATH_AFTER, r, row.dirAfter);
      entries.setCell(FILE_NAME_AFTER, r, row.nameAfter);
      ++r;
    }
  }
  // Renames within the folder /f/, given as "old>new".
  void setRenames(const std::vector<std::string>& renames) {
    std::vector<Row> rows;
    for (const std::string& rename : renames) {
      // Cuts at the first '>', so an old name cannot hold one. "a>" gives an empty new name, and a
      // NUL after the cut is kept, as std::string carries its length.
      const std::size_t cut = rename.find('>');
      rows.push_back({"/f/", rename.substr(0, cut), "/f/", rename.substr(cut + 1)});
    }
    setRows(rows);
  }
  static std::vector<K> kinds(const RenameCheck& check) {
    std::vector<K> result;
    for (int row = 1; row <= check.entryCount(); ++row) result.push_back(check.kind(row));
    return result;
  }
  // The kinds from the list alone, and then with the disk looked at, a few rows at a time.
  std::pair<std::vector<K>, std::vector<K>> check(const std::vector<std::string>& disk, bool foldCase = false) {
    // The check keeps a reference to the plan, so the plan is declared first and outlives it.
    const RenamePlan plan(workspace);
    RenameCheck check(plan);
    // Must be copied before the first look, as the last call of lookOnDisk() overwrites the kinds.
    std::vector<K> fromList = kinds(check);
    FakeProbe probe(disk, foldCase);
    probe.addFolder("/other/");
    // The call that classifies comes after the one that looks at the last rows: three moving rows
    // take a slice of two, a slice of one, and a third call that returns true. A list without
    // moving rows returns true at the first call.
    while (!check.lookOnDisk(probe, 2)) {
    }
    EXPECT_TRUE(check.isComplete());
    return {fromList, kinds(check)};
  }

  EntryList entries;
  RecordingUserInterface ui;
  MemoryFileSystem fs;
  // Declared last because it is built from the three members above. They are changed after it is
  // built, so tests set rows and options directly on them. "/p/" is the folder whose files the
  // check refuses as the program's own.
  Workspace workspace{entries, ui, fs, "/p/"};
};

// One line of a case table. Both kind lists have one entry per rename, in row order. foldCase
// stands last with a default, so only the case-folding cases need to give it.
struct NameCase {
  const char* what;
  std::vector<std::string> disk;
  std::vector<std::string> renames;  // "old>new" within /f/
  std::vector<K> fromList;           // before the disk is looked at
  std::vector<K> withDisk;
  bool foldCase = false;
};

TEST_F(RenameCheckTest, ClassifiesEveryKindInOrderOfPrecedence) {
  const std::string longest(255, 'n');
  // Where the two lists differ, the disk changed the verdict. In "a duplicate of a row that
  // fails", row 1 claims c from the list, but its source a is missing on the disk, so it claims
  // nothing and row 2 may take c. In the case-folding cycle, "B" matches no old path by bytes, yet
  // on the disk it is the file of row 2, and "A" that of row 1, which closes the cycle.
  const std::vector<NameCase> cases = {
      {"unchanged", {"/f/a"}, {"a>a"}, {K::Unchanged}, {K::Unchanged}},
      {"a rename", {"/f/a"}, {"a>b"}, {K::Rename}, {K::Rename}},
      {"an empty name", {"/f/a"}, {"a>"}, {K::EmptyName}, {K::EmptyName}},
      {"dot names", {"/f/a", "/f/b"}, {"a>.", "b>.."}, {K::DotName, K::DotName}, {K::DotName, K::DotName}},
      {"a slash in a name", {"/f/a"}, {"a>x/y"}, {K::SlashInName}, {K::SlashInName}},
      {"a NUL", {"/f/a"}, {std::string("a>b\0c", 5)}, {K::NulInPath}, {K::NulInPath}},
      {"the longest name and one byte more",
       {"/f/a", "/f/b"},
       {"a>" + longest, "b>" + longest + "x"},
       {K::Rename, K::NameTooLong},
       {K::Rename, K::NameTooLong}},
      {"a line break in a name", {"/f/a"}, {"a>b\nc"}, {K::Rename}, {K::Rename}},
      {"a name the undo files cannot carry", {"/f/a"}, {"a>b\xEE\xBC\x8A"}, {K::Unrecordable}, {K::Unrecordable}},
      {"a missing source", {}, {"a>b"}, {K::Rename}, {K::SourceMissing}},
      {"a missing source before a duplicate", {"/f/a"}, {"a>c", "x>c"}, {K::Rename, K::DuplicateTarget},
       {K::Rename, K::SourceMissing}},
      {"a duplicate", {"/f/a", "/f/b"}, {"a>c", "b>c"}, {K::Rename, K::DuplicateTarget}, {K::Rename, K::DuplicateTarget}},
      {"a duplicate of a row that fails", {"/f/b"}, {"a>c", "b>c"}, {K::Rename, K::DuplicateTarget},
       {K::SourceMissing, K::Rename}},
      {"one file in two rows", {"/f/a"}, {"a>b", "a>c"}, {K::Rename, K::SourceMovedEarlier},
       {K::Rename, K::SourceMovedEarlier}},
      {"a chain in row order", {"/f/a", "/f/b"}, {"b>c", "a>b"}, {K::Rename, K::Rename}, {K::Rename, K::Rename}},
      {"a chain in the wrong order", {"/f/a", "/f/b"}, {"a>b", "b>c"}, {K::ChainOrder, K::Rename},
       {K::ChainOrder, K::Rename}},
      {"a swap", {"/f/a", "/f/b"}, {"a>b", "b>a"}, {K::Cycle, K::Cycle}, {K::Cycle, K::Cycle}},
      {"a cycle of three beside a rename",
       {"/f/a", "/f/b", "/f/c", "/f/d"},
       {"a>b", "d>e", "b>c", "c>a"},
       {K::Cycle, K::Rename, K::Cycle, K::Cycle},
       {K::Cycle, K::Rename, K::Cycle, K::Cycle}},
      {"a swap whose file is gone is a chain no more", {"/f/b"}, {"a>b", "b>a"}, {K::Cycle, K::Cycle},
       {K::SourceMissing, K::Rename}},
      {"an existing target", {"/f/a", "/f/b"}, {"a>b"}, {K::Rename}, {K::TargetExists}},
      {"a target that an unchanged row holds", {"/f/a", "/f/b"}, {"a>b", "b>b"}, {K::Rename, K::Unchanged},
       {K::TargetExists, K::Unchanged}},
      {"a target whose own row fails", {"/f/a", "/f/b", "/f/x"}, {"b>x", "a>b"}, {K::Rename, K::Rename},
       {K::TargetExists, K::TargetExists}},
      {"a case-only rename on a case-folding disk", {"/f/a"}, {"a>A"}, {K::Rename}, {K::Rename}, true},
      {"a cycle through another spelling on a case-folding disk",
       {"/f/a", "/f/b"},
       {"a>B", "b>A"},
       {K::Rename, K::Rename},
       {K::Cycle, K::Cycle},
       true},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    setRenames(c.renames);
    const auto [fromList, withDisk] = check(c.disk, c.foldCase);
    EXPECT_EQ(fromList, c.fromList);
    EXPECT_EQ(withDisk, c.withDisk);
  }
}

// With the order-safe run, swaps, chains and cycles move; a row still fails when the row whose
// file holds its new path cannot move, and of two rows with one new path the first takes it.
TEST_F(RenameCheckTest, TheOrderSafeRunMovesSwapsChainsAndCycles) {
  ui.setOption(Option::OrderSafeRename, true);
  // In "a swap broken by an earlier row", row 1 claims a, so row 3, which also wants a, is the
  // duplicate and stays. Its file b then blocks row 2, whose file a blocks row 1. The failure runs
  // back along the holders, and both become TargetExists.
  const std::vector<NameCase> cases = {
      {"a swap", {"/f/a", "/f/b"}, {"a>b", "b>a"}, {K::Rename, K::Rename}, {K::Rename, K::Rename}},
      {"a chain in the wrong order", {"/f/a", "/f/b"}, {"a>b", "b>c"}, {K::Rename, K::Rename}, {K::Rename, K::Rename}},
      {"a cycle of three", {"/f/a", "/f/b", "/f/c"}, {"a>b", "b>c", "c>a"}, {K::Rename, K::Rename, K::Rename},
       {K::Rename, K::Rename, K::Rename}},
      {"a chain behind a row that cannot move",
       {"/f/a", "/f/b", "/f/x"},
       {"a>b", "b>x"},
       {K::Rename, K::Rename},
       {K::TargetExists, K::TargetExists}},
      {"a swap broken by an earlier row",
       {"/f/a", "/f/b", "/f/c"},
       {"c>a", "a>b", "b>a"},
       {K::TargetExists, K::TargetExists, K::DuplicateTarget},
       {K::TargetExists, K::TargetExists, K::DuplicateTarget}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    setRenames(c.renames);
    const auto [fromList, withDisk] = check(c.disk);
    EXPECT_EQ(fromList, c.fromList);
    EXPECT_EQ(withDisk, c.withDisk);
  }
}

TEST_F(RenameCheckTest, FoldersEditedAddMissingFoldersAndCopies) {
  // With this option on, the new folder cells count and a new name may hold a slash, as "sub/c"
  // does here; in the table of kinds above, without it, "x/y" is SlashInName.
  ui.setOption(Option::ConfigNoDirEdit, true);
  setRows({{"/f/", "a", "/nowhere/", "a"},
           {"/f/", "b", "/other/", "b"},
           {"/f/", "c", "/f/", "sub/c"},
           {"/f/", "d", "", ""},
           {"/p/", "~tmp_old.txt", "/f/", "journal"},
           {"/f/", "e", "/p/", "~tmp.txt"}});
  const auto [fromList, withDisk] = check({"/f/a", "/f/b", "/f/c", "/f/d", "/f/e", "/f/sub/x", "/p/~tmp_old.txt"});
  // Row 2 is a copy because /f/ lies on device 1 and /other/ on device 2. Row 3 finds its folder
  // only because "/f/sub/x" created it. The last two rows show that the program's files are
  // refused both as old path and as new path, the latter even though no such file exists yet.
  EXPECT_EQ(withDisk, (std::vector<K>{K::TargetFolderMissing, K::Copy, K::Rename, K::EmptyName, K::OwnFile, K::OwnFile}));
  EXPECT_EQ(fromList[1], K::Rename) << "a copy shows only on the disk";
}

// A folder cannot go inside itself, whichever order the run moves in (an undo can ask for it,
// where a run moved a folder into a folder that was inside it); a name that merely starts with
// the folder's name is another folder.
TEST_F(RenameCheckTest, AFolderIntoItselfFailsWithTheOptionOnAndOff) {
  ui.setOption(Option::ConfigNoDirEdit, true);
  for (const bool orderSafe : {false, true}) {
    SCOPED_TRACE(orderSafe ? "order-safe" : "in row order");
    ui.setOption(Option::OrderSafeRename, orderSafe);
    setRows({{"/f/", "sub", "/f/sub/in/", "sub"}, {"/f/", "su", "/f/sub/", "su"}, {"/f/", "a", "/f/a/", "a"}});
    // A folder that is renamed appears twice on this disk: "/f/sub" as an entry that can be found
    // as a source, and "/f/sub/" as a folder, made by the file below it. So sources and new
    // folders exist, and IntoItself is the only thing against rows 1 and 3.
    const auto [fromList, withDisk] = check({"/f/sub", "/f/sub/in/x", "/f/su", "/f/a", "/f/a/x"});
    EXPECT_EQ(fromList, (std::vector<K>{K::IntoItself, K::Rename, K::IntoItself}));
    EXPECT_EQ(withDisk, (std::vector<K>{K::IntoItself, K::Rename, K::IntoItself}));
  }
}

// A row that several kinds fit takes the first in the kinds' order, whichever order the run
// moves in: a second row of one file whose new folder is missing, and a swap whose first row
// also meets a file that moves later.
TEST_F(RenameCheckTest, ARowThatSeveralKindsFitTakesTheFirstWithTheOptionOnAndOff) {
  ui.setOption(Option::ConfigNoDirEdit, true);
  for (const bool orderSafe : {false, true}) {
    SCOPED_TRACE(orderSafe ? "order-safe" : "in row order");
    ui.setOption(Option::OrderSafeRename, orderSafe);
    setRows({{"/f/", "a", "/f/", "x"}, {"/f/", "a", "/nowhere/", "y"}});
    EXPECT_EQ(check({"/f/a"}).second, (std::vector<K>{K::Rename, K::SourceMovedEarlier}));
    setRows({{"/f/", "a", "/nowhere/", "a"}, {"/f/", "a", "/nowhere/", "b"}});
    // The order-safe pass refuses a second row of one file without asking whether the first one
    // moves; the row-order pass asks, and is left with the missing folder alone.
    EXPECT_EQ(check({"/f/a"}).second[1], orderSafe ? K::SourceMovedEarlier : K::TargetFolderMissing)
        << "in row order the first row does not move, so the second one's file is still there";
  }
  setRenames({"a>b", "b>a"});
  // The loop above ends with the option on, and an order-safe run would move the swap instead of
  // reporting it.
  ui.setOption(Option::OrderSafeRename, false);
  EXPECT_EQ(check({"/f/a", "/f/b"}).second[0], K::Cycle) << "a swap's first row is also a chain in the wrong order";
}

TEST_F(RenameCheckTest, CountsProblemsByGroupAndFindsTheNextProblem) {
  // Row 1 is unchanged, row 2 meets the existing x, rows 3 and 4 swap, row 5 moves, row 6 repeats
  // g, and row 7 has an empty name. Rows 2 to 6 are the five the disk is asked about.
  setRenames({"a>a", "b>x", "c>d", "d>c", "e>g", "f>g", "h>"});
  const RenamePlan plan(workspace);
  RenameCheck check(plan);
  FakeProbe probe({"/f/a", "/f/b", "/f/c", "/f/d", "/f/e", "/f/f", "/f/h", "/f/x"}, false);
  check.completeOnDisk(probe);
  const RenameCheck::Counts& counts = check.counts();
  EXPECT_EQ(counts.unchanged, 1);
  EXPECT_EQ(counts.moves, 1);
  EXPECT_EQ(counts.problems, 5);
  EXPECT_EQ(counts.groups, (std::array<int, 4>{1, 1, 2, 1}));  // exists, duplicate, order, other
  EXPECT_EQ(check.nextProblem(0), 2);
  EXPECT_EQ(check.nextProblem(2), 3);
  EXPECT_EQ(check.nextProblem(4), 6);
  // With 7 rows, the search after row 7 wraps to row 1, which is unchanged, and then reaches row
  // 2.
  EXPECT_EQ(check.nextProblem(7), 2) << "from the top again after the last row";
  EXPECT_EQ(probe.looks, 2 * 5) << "two looks per moving row, none for the others";
}

TEST_F(RenameCheckTest, AHundredThousandRowsWithOneConflictAtTheEnd) {
  constexpr int kRows = 100000;
  std::vector<std::string> renames;
  std::vector<std::string> disk;
  for (int i = 0; i < kRows - 1; ++i) {
    renames.push_back("n" + std::to_string(i) + ">m" + std::to_string(i));
    disk.push_back("/f/n" + std::to_string(i));
  }
  // Row 1 already claims m0, so the last row is a duplicate from the list alone. Finding it means
  // telling 100000 new paths apart, which pair by pair would be about five billion comparisons;
  // the check uses hashed row tables.
  renames.push_back("last>m0");
  disk.push_back("/f/last");
  setRenames(renames);
  const RenamePlan plan(workspace);
  RenameCheck check(plan);
  EXPECT_EQ(check.kind(kRows), K::DuplicateTarget);
  FakeProbe probe(disk, false);
  check.completeOnDisk(probe);
  EXPECT_EQ(check.counts().moves, kRows - 1);
  EXPECT_EQ(check.counts().problems, 1);
  EXPECT_EQ(check.nextProblem(0), kRows);
}

TEST_F(RenameCheckTest, AListWithoutMovesIsCompleteAtOnce) {
  setRenames({"a>a"});
  const RenamePlan plan(workspace);
  RenameCheck check(plan);
  // No row moves, so the constructor completes the check and no probe is needed.
  EXPECT_TRUE(check.isComplete());
  // The search stops after one full round and returns 0, which is no row's number.
  EXPECT_EQ(check.nextProblem(0), 0);
}

}  // namespace
}  // namespace tavisto
