/*
 * Checks the writing and reading of the edit file against an in-memory file system and a user
 * interface that records what it is told, so exact bytes, messages and call counts can be
 * compared. A typical test loads rows into the entry list, writes the edit file or puts bytes in
 * its place as an editor would have saved them, reads it back and compares the after-columns.
 * Statuses, questions and event counts pile up within a test and are cleared by hand where a later
 * check needs a fresh start. Options and rows are changed in the middle of a run through the
 * onProcessEvents callback, which pins down when the code looks at them.
 */
#include "core/edit_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/name_text.h"
#include "core/path_parts.h"
#include "core/workspace.h"
#include "testing/memory_file_system.h"
#include "testing/recording_user_interface.h"

namespace tavisto {
namespace {

// The enumerators of std::errc have the values of the errno constants, so one number serves both
// to inject a fault and to look up the text expected for it.
int errorNumber(std::errc error) { return static_cast<int>(error); }

// Ends with the delimiter because file names are appended to it directly. It must stay above
// kEditFile, which is built from it: objects in one source file are initialised from top to
// bottom.
const std::string kProgramFolder = "/home/user/";
const std::string kEditFile = kProgramFolder + "~tmp.txt";

// The edit file's text for single bytes: U+EF00 + the byte.
const std::string kLf = "\xEE\xBC\x8A";
// Byte 0x0D gives U+EF0D, in UTF-8 EE BC 8D. The second byte carries the top two bits of the
// original byte: BC for 00..3F, BD for 40..7F, BE for 80..BF and BF for C0..FF.
const std::string kCr = "\xEE\xBC\x8D";
const std::string kTab = "\xEE\xBC\x89";
// Needs a code point of its own because the reader takes a plain byte 26 as an end: of the file at
// a line start, of the line's text elsewhere.
const std::string kMark = "\xEE\xBC\x9A";  // byte 26
const std::string kFF = "\xEE\xBF\xBF";
const std::string kFE = "\xEE\xBF\xBE";
const std::string k80 = "\xEE\xBE\x80";
const std::string kE9 = "\xEE\xBF\xA9";
// Lies outside U+EF00..U+EFFF, so it is never turned into a byte. It has a meaning of its own when
// a line is compared with the old name.
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One row's folder and name, used both for the columns before and for the expected after-columns.
// A folder that is not empty ends with the delimiter, so folder + name is the whole path.
struct Entry {
  std::string folder;
  std::string name;
};

class EditFileTest : public ::testing::Test {
 protected:
  // Writing does not create the program folder: without this one, writes would fail as in
  // AMissingProgramFolderCannotBeWritten.
  void SetUp() override { fs.addFolder(kProgramFolder); }
  // Row 0 is no entry: element i goes to row i + 1, and the row count is one more than the number
  // of entries. An empty list therefore still has a row count of 1.
  void load(const std::vector<Entry>& list) {
    entries.setRowCount(static_cast<int>(list.size()) + 1);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      entries.setCell(DIR_PATH, row, list[i].folder);
      entries.setCell(FILE_NAME, row, list[i].name);
      // Clears the after-columns, so that a result left by an earlier pass of a loop cannot pass
      // for the new one.
      entries.setCell(DIR_PATH_AFTER, row, "");
      entries.setCell(FILE_NAME_AFTER, row, "");
    }
  }
  void loadNames(const std::vector<std::string>& names) {
    std::vector<Entry> list;
    for (const auto& name : names) list.push_back({"/p/", name});
    load(list);
  }
  // With noDirEdit on, the lines are whole paths; with it off, they are names only. With
  // notExtension on, the writer leaves out the extension and the reader appends the old name's.
  void setOptions(bool noDirEdit, bool notExtension) {
    ui.setOption(Option::ConfigNoDirEdit, noDirEdit);
    ui.setOption(Option::ConfigNotExtension, notExtension);
  }
  // Copies the cells, so the result stays valid when the list changes afterwards.
  Entry after(int row) const {
    return {std::string(entries.cell(DIR_PATH_AFTER, row)), std::string(entries.cell(FILE_NAME_AFTER, row))};
  }
  std::string editFile() const { return fs.contents(kEditFile); }
  // Stands in for the editor's save: the bytes replace the whole file and get no line breaks or
  // code points added.
  void writeEditFile(const std::string& bytes) { fs.addFile(kEditFile, bytes); }
  // Returns the message of the Error raised. When nothing is raised, ADD_FAILURE records the
  // failure and the function still returns, which FAIL could not do here because it needs a void
  // function. Exceptions of other types pass through to the test framework.
  std::string errorOf(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const Error& error) {
      return error.what();
    }
    ADD_FAILURE() << "no error was raised";
    return {};
  }

  EntryList entries;
  RecordingUserInterface ui;
  MemoryFileSystem fs;
  // Has to be declared after the list, the interface and the file system it is built from, since
  // members are initialised in the order of their declaration.
  Workspace workspace{entries, ui, fs, kProgramFolder};
};

// EXPECT_EQ finds this and PrintTo through the namespace of Entry, so both must stay in the same
// namespace as the type.
bool operator==(const Entry& a, const Entry& b) { return a.folder == b.folder && a.name == b.name; }
// PrintToString escapes control bytes and bytes that are not valid text, which keeps failures
// readable for names such as "l\nb\r.t\x1a".
void PrintTo(const Entry& e, std::ostream* out) { *out << '{' << testing::PrintToString(e.folder) << ", " << testing::PrintToString(e.name) << '}'; }

TEST_F(EditFileTest, WholePathsReadBackAreMadeAbsoluteInTheCurrentFolder) {
  workspace.currentFolder = "/home/u";
  load({{"/p/", "a.txt"}, {"/p/", "b.txt"}, {"/p/", "c.txt"}, {"/p/", ".bashrc"}});
  setOptions(true, false);
  // The first and third lines are relative and are joined to /home/u, not to the entry's old
  // folder /p/. In the second, "./" and the doubled delimiter are dropped, which leaves /p/q/.
  writeEditFile("sub/a.txt\r\n/p/./q//b.txt\r\nc.txt\r\n/p/\r\n");
  EXPECT_EQ(LoadFromEditFile(workspace), 0);
  EXPECT_EQ(after(1), (Entry{"/home/u/sub/", "a.txt"}));
  EXPECT_EQ(after(2), (Entry{"/p/q/", "b.txt"}));
  EXPECT_EQ(after(3), (Entry{"/home/u/", "c.txt"}));
  // A line whose name is empty keeps it empty (with the extension option it is all extension).
  EXPECT_EQ(after(4), (Entry{"/p/", ""}));
}

// Each row brings another edge: no extension, a name that is all extension, no folder, two dots,
// and then bytes that need code points or several bytes in the file. Tests index the rows from 0
// but read them back from row 1.
const std::vector<Entry> kMixedEntries = {
    {"/p/", "a.txt"},
    {"/p/q/", "noext"},
    {"/p/", ".bashrc"},
    {"", "x.tar.gz"},
    {"/p/", "\xff\xfe.b\x80n"},  // not valid UTF-8
    {"/p/日本/", "写真 1.JPG"},
    {"/p/\t/", "l\nb\r.t\x1a"},  // bytes a line cannot carry as they are
};

TEST_F(EditFileTest, RoundTripsUnderEveryOptionCombination) {
  struct Case {
    const char* name;
    bool noDirEdit;
    bool notExtension;
    std::string file;
  };
  // Only the part from the last dot is left out: x.tar.gz becomes x.tar, and .bashrc becomes an
  // empty line that still counts as a line. In row 5 the dropped extension holds the byte 0x80, so
  // k80 is missing from the short forms.
  const Case cases[] = {
      {"names", false, false,
       "a.txt\r\nnoext\r\n.bashrc\r\nx.tar.gz\r\n" + kFF + kFE + ".b" + k80 + "n\r\n写真 1.JPG\r\nl" + kLf + "b" +
           kCr + ".t" + kMark + "\r\n"},
      {"names without extensions", false, true,
       "a\r\nnoext\r\n\r\nx.tar\r\n" + kFF + kFE + "\r\n写真 1\r\nl" + kLf + "b" + kCr + "\r\n"},
      {"paths", true, false,
       "/p/a.txt\r\n/p/q/noext\r\n/p/.bashrc\r\nx.tar.gz\r\n/p/" + kFF + kFE + ".b" + k80 +
           "n\r\n/p/日本/写真 1.JPG\r\n/p/" + kTab + "/l" + kLf + "b" + kCr + ".t" + kMark + "\r\n"},
      {"paths without extensions", true, true,
       "/p/a\r\n/p/q/noext\r\n/p/\r\nx.tar\r\n/p/" + kFF + kFE + "\r\n/p/日本/写真 1\r\n/p/" + kTab + "/l" + kLf +
           "b" + kCr + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(kMixedEntries);
    setOptions(c.noDirEdit, c.notExtension);
    WriteEditFile(workspace, LoadSource::Drop);
    EXPECT_EQ(editFile(), c.file);
    EXPECT_EQ(LoadFromEditFile(workspace), 0);
    // Seven lines for seven entries; any question here would mean that a name had broken its line
    // in two or that the empty line was lost.
    EXPECT_TRUE(ui.questions.empty());
    for (std::size_t i = 0; i < kMixedEntries.size(); ++i) {
      const Entry& entry = kMixedEntries[i];
      // With names only, the folder column stays empty, because no line holds a delimiter.
      EXPECT_EQ(after(static_cast<int>(i) + 1), (Entry{c.noDirEdit ? entry.folder : "", entry.name})) << i;
    }
  }
}

// An editor that saves the file as UTF-8 with a byte-order mark puts U+FEFF before the first
// line: it is no part of the first name. Only one is taken so, and only at the start.
TEST_F(EditFileTest, AByteOrderMarkAnEditorPutsIsNoPartOfTheFirstName) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"a mark before the first line", mark + "x\r\ny\r\n", {"x", "y"}},
      {"two marks", mark + mark + "x\r\ny\r\n", {mark + "x", "y"}},
      {"a mark before the second line", "x\r\n" + mark + "y\r\n", {"x", mark + "y"}},
  };
  for (const Case& c : cases) {
    // With a chunk of 1 the three bytes of the mark arrive in separate reads, so the mark must be
    // recognised across read borders and not just within one buffer.
    for (std::size_t chunk : {std::size_t{1}, MemoryFileSystem::kWholeFile}) {
      SCOPED_TRACE(std::string(c.what) + (chunk == 1 ? ", read a byte at a time" : ""));
      loadNames({"a", "b"});
      fs.addFile(kEditFile, c.file, chunk);
      ui.questions.clear();
      EXPECT_EQ(LoadFromEditFile(workspace), 0);
      EXPECT_TRUE(ui.questions.empty());
      EXPECT_EQ(after(1), (Entry{"", c.names[0]}));
      EXPECT_EQ(after(2), (Entry{"", c.names[1]}));
    }
  }
}

// The file is written without a byte-order mark: a first name that starts with U+FEFF has it
// as the code points of its bytes, so that it comes back whether or not the editor adds a mark.
TEST_F(EditFileTest, AFirstNameStartingWithUFeffIsWrittenSoThatNoEditorTakesItForAMark) {
  const std::string mark = "\xEF\xBB\xBF";
  loadNames({mark + "a", mark + "b"});
  WriteEditFile(workspace, LoadSource::Drop);
  const std::string written = editFile();
  // The mark's bytes EF BB BF become U+EFEF, U+EFBB and U+EFBF. The literal is split before "a"
  // because a hex escape takes every hex digit that follows, and "a" is one. The second line keeps
  // its mark as plain text.
  EXPECT_EQ(written, "\xEE\xBF\xAF\xEE\xBE\xBB\xEE\xBE\xBF" "a\r\n" + mark + "b\r\n");
  // Both forms must give the same names: the file as it was written, and the file with a mark that
  // the editor put before it.
  for (const std::string& saved : {written, mark + written}) {
    writeEditFile(saved);
    EXPECT_EQ(LoadFromEditFile(workspace), 0);
    EXPECT_EQ(after(1), (Entry{"", mark + "a"}));
    EXPECT_EQ(after(2), (Entry{"", mark + "b"}));
  }
  // No other first line starts with a mark either.
  for (const bool withFolders : {false, true}) {
    ui.setOption(Option::ConfigNoDirEdit, withFolders);
    load(kMixedEntries);
    WriteEditFile(workspace, LoadSource::Drop);
    EXPECT_FALSE(editFile().starts_with(mark));
  }
}

TEST_F(EditFileTest, WritingReportsEachLine) {
  loadNames({"a", "b"});
  WriteEditFile(workspace, LoadSource::Drop);
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"編集用テキストファイルに書き込み中... ( 1/2 )",
                                                   "編集用テキストファイルに書き込み中... ( 2/2 )"}));
  EXPECT_EQ(ui.processEventsCalls, 2);
  ui.statuses.clear();
  // From the command line there is one more status, without numbers, before the first line; a drop
  // starts directly with "( 1/2 )".
  WriteEditFile(workspace, LoadSource::CommandLine);
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"編集用テキストファイルに書き込み中...",
                                                   "編集用テキストファイルに書き込み中... ( 1/2 )",
                                                   "編集用テキストファイルに書き込み中... ( 2/2 )"}));
}

TEST_F(EditFileTest, WritingEmptiesAnExistingFile) {
  // Far longer than the new contents, so a file that was overwritten but not cut would show
  // left-over bytes after "a\r\n".
  writeEditFile(std::string(1000, 'x'));
  loadNames({"a"});
  WriteEditFile(workspace, LoadSource::Drop);
  EXPECT_EQ(editFile(), "a\r\n");
}

TEST_F(EditFileTest, TheFolderOptionIsReadOnceAndTheExtensionOptionPerLine) {
  loadNames({"a.txt", "b.txt"});
  // Both options are off for the first line and on from its event pause. The second line then
  // loses its extension but gets no "/p/", so the folder option was taken before the loop.
  ui.onProcessEvents = [&] { setOptions(true, true); };
  WriteEditFile(workspace, LoadSource::Drop);
  EXPECT_EQ(editFile(), "a.txt\r\nb\r\n");

  ui.onProcessEvents = [&] { setOptions(false, false); };
  EXPECT_EQ(LoadFromEditFile(workspace), 0);
  EXPECT_EQ(after(1), (Entry{"", "a.txt.txt"}));
  EXPECT_EQ(after(2), (Entry{"", "b"}));
}

TEST_F(EditFileTest, ReadingReportsEachLineThenTheData) {
  loadNames({"a", "b"});
  writeEditFile("x\r\ny\r\n");
  EXPECT_EQ(LoadFromEditFile(workspace), 0);
  // The reading status gives only the line number, without the total that the writing status has.
  // The last status comes once, after the lines.
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"編集用テキストファイルから読み込み中... ( 1 )",
                                                   "編集用テキストファイルから読み込み中... ( 2 )",
                                                   "エディタからデータを受け取りました"}));
  EXPECT_EQ(ui.processEventsCalls, 2);
}

TEST_F(EditFileTest, ReadingFollowsTheLineRules) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
  };
  // Plain tabs and carriage returns are removed before code points are turned into bytes, so kTab
  // survives as a tab while a typed tab is lost. Byte 26 at a line start also discards the lines
  // after it, but inside a line only the rest of that line. U+EF00 gives a zero byte, hence the
  // expected string with an explicit length. A stray FF or a code point cut short stays as it is.
  const Case cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lf", "a\nb\n", {"a", "b"}},
      {"no final break", "a\r\nb", {"a", "b"}},
      {"lone cr is dropped", "a\rx\r\nb\r\r\n", {"ax", "b"}},
      {"byte 26 at a line start ends the file", "a\r\n\x1a" "b\r\nc\r\n", {"a"}},
      {"byte 26 inside a line ends its text", "a\x1a" "b\r\nc\r\n", {"a", "c"}},
      {"tabs are removed", "\ta\tb\t\r\n\t\r\nc\t", {"ab", "", "c"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"lines as long as a path", std::string(kLongestPath, 'n') + "\r\n" + std::string(kLongestPath, 'z'),
       {std::string(kLongestPath, 'n'), std::string(kLongestPath, 'z')}},
      {"byte code points become bytes", "a" + kLf + kTab + "b\r\n" + kFF + "\xEE\xBC\x80\r\n",
       {"a\n\tb", std::string("\xff\0", 2)}},
      {"other text stays as it is", "\xEF\xBF\xBD\xFF\xEE\xBC\r\n", {"\xEF\xBF\xBD\xFF\xEE\xBC"}},
      {"a line as long as the text of the longest path", [] {
         // Each kFF takes three bytes in the file, so this line is 12288 bytes of text yet only
         // 4096 bytes as a name. A limit of 4096 on the text would refuse it.
         std::string text;
         for (std::size_t i = 0; i < kLongestPath; ++i) text += kFF;
         return text;
       }(),
       {std::string(kLongestPath, '\xff')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // As many rows as expected lines, so a wrong split shows up as a question. "old" has no
    // extension and matches none of the lines.
    std::vector<std::string> names(c.lines.size(), "old");
    loadNames(names);
    writeEditFile(c.file);
    ui.questions.clear();
    EXPECT_EQ(LoadFromEditFile(workspace), 0);
    EXPECT_TRUE(ui.questions.empty()) << "the line count differs";
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(after(static_cast<int>(i) + 1), (Entry{"", c.lines[i]}));
  }
}

TEST_F(EditFileTest, AFolderTypedIntoANameGoesToTheFolderColumn) {
  loadNames({"a", "b"});
  // The split is at the last delimiter, so "sub/dir/a2" gives "sub/dir/" and "a2", and the folder
  // stays relative. The tab is removed before the split, so it does not end up in the folder "x/".
  writeEditFile("sub/dir/a2\r\nx\t/y\r\n");
  EXPECT_EQ(LoadFromEditFile(workspace), 0);
  EXPECT_EQ(after(1), (Entry{"sub/dir/", "a2"}));
  EXPECT_EQ(after(2), (Entry{"x/", "y"}));
}

TEST_F(EditFileTest, AnEmptyListGivesAnEmptyFileAndNoWarning) {
  entries.setRowCount(1);
  WriteEditFile(workspace, LoadSource::CommandLine);
  EXPECT_TRUE(fs.exists(kEditFile));
  EXPECT_EQ(editFile(), "");
  EXPECT_EQ(LoadFromEditFile(workspace), 0);
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(ui.status(), "エディタからデータを受け取りました");
}

TEST_F(EditFileTest, FewerLinesThanEntriesAsksAndOkKeepsTheColumns) {
  loadNames({"a", "b", "c"});
  // No line reaches row 3, so this value shows whether a row without a line is left alone or
  // emptied.
  entries.setCell(FILE_NAME_AFTER, 3, "earlier");
  writeEditFile("x\r\ny\r\n");
  ui.answers = {true};
  EXPECT_EQ(LoadFromEditFile(workspace), 0);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].caption, "行数違い警告");
  EXPECT_EQ(ui.questions[0].preselected, DefaultAnswer::Cancel) << "Enter at the warning must not go on";
  EXPECT_EQ(ui.questions[0].text,
            "元の行数=3 後の行数=2  行数が違っているので、予想外の結果になるおそれがあります。続行しますか?");
  EXPECT_EQ(after(1), (Entry{"", "x"}));
  EXPECT_EQ(after(2), (Entry{"", "y"}));
  EXPECT_EQ(after(3), (Entry{"", "earlier"}));
  EXPECT_EQ(ui.status(), "エディタからデータを受け取りました");
}

TEST_F(EditFileTest, CancelAtTheWarningKeepsTheColumnsAndStops) {
  loadNames({"a"});
  // Row 2 lies past the row count, which is 2 for one entry. The cell still keeps its value, which
  // would reveal a write past the last entry.
  entries.setCell(FILE_NAME_AFTER, 2, "hidden");
  writeEditFile("x\r\ny\r\nz\r\n");
  ui.answers = {false};
  EXPECT_EQ(LoadFromEditFile(workspace), -1);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].text,
            "元の行数=1 後の行数=3  行数が違っているので、予想外の結果になるおそれがあります。続行しますか?");
  EXPECT_EQ(ui.status(), "処理中断 ( 行数違いに対する、ユーザによる中断 )");
  // The rows are filled before the question is asked, and Cancel does not undo them. Callers must
  // go by the -1; only a raised Error leaves the list as it was.
  EXPECT_EQ(after(1), (Entry{"", "x"}));
  // Lines after the last entry are only counted: the rows past the entries keep what they hold.
  EXPECT_EQ(entries.rowCount(), 2);
  EXPECT_EQ(after(2), (Entry{"", "hidden"}));
  EXPECT_EQ(after(3), (Entry{"", ""}));
}

// An edit file of 64 MiB of line feeds, made as they are read.
class LineFeeds : public InputFile {
 public:
  // 67108864 bytes, each one a line feed and so a line of its own; this is the number the warning
  // has to show.
  static constexpr std::size_t kSize = std::size_t{64} << 20;
  long long read(char* buffer, std::size_t size) override {
    // m_position never passes kSize, so the difference cannot wrap round. At the end the count is
    // 0, which tells the reader that the file is finished.
    const std::size_t count = std::min(size, kSize - m_position);
    std::memset(buffer, '\n', count);
    m_position += count;
    return static_cast<long long>(count);
  }
  long long size() const override { return static_cast<long long>(kSize); }

 private:
  std::size_t m_position = 0;
};

class LineFeedFileSystem : public MemoryFileSystem {
 public:
  Opened<InputFile> openFile(const std::string& path) override {
    // Only the edit file is replaced; other paths still go to the in-memory files.
    if (path != kEditFile) return MemoryFileSystem::openFile(path);
    return {std::make_unique<LineFeeds>(), 0};
  }
};

// A file of lines far beyond the entries (an editor that filled it with line breaks) is
// answered without a cell, a status or a pause for events per line past the last entry, and
// with any line there, however long: the warning gets their number.
TEST_F(EditFileTest, LinesAfterTheLastEntryAreOnlyCounted) {
  // The highest row whose cell was written.
  struct HighestRow : EntryList::Observer {
    void cellChanged(Column, int row) override { highest = std::max(highest, row); }
    void rowCountChanged() override {}
    int highest = 0;
  };
  // The size limit grows with the entries: 12290 bytes for each (4096 times 3, plus CR LF). At
  // least 5461 entries are needed before 67108864 bytes are accepted and the line count is reached
  // at all.
  constexpr int kEntries = 90000;
  LineFeedFileSystem lineFeeds;
  // Shares the list and the interface with the fixture's workspace but opens files through the
  // other file system; the fixture's own workspace is used again further down.
  Workspace workspaceOfLineFeeds{entries, ui, lineFeeds, kProgramFolder};
  loadNames(std::vector<std::string>(kEntries, "n"));
  HighestRow written;
  // Set only after the rows are loaded, so that just the cells written by the reading count.
  entries.setObserver(&written);
  ui.answers = {false};
  EXPECT_EQ(LoadFromEditFile(workspaceOfLineFeeds), -1);
  // The observer is a local object while the list belongs to the fixture, so it has to be detached
  // before it goes out of scope.
  entries.setObserver(nullptr);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].text, "元の行数=90000 後の行数=67108864  行数が違っているので、予想外の結果になるおそれがあります。続行しますか?");
  EXPECT_EQ(written.highest, kEntries);
  // One status for each entry and two more, however many lines follow.
  EXPECT_EQ(ui.statuses.size(), static_cast<std::size_t>(kEntries) + 2);
  EXPECT_EQ(ui.processEventsCalls, kEntries);
  EXPECT_EQ(after(kEntries), (Entry{"", ""}));

  loadNames({"a"});
  // A line of 4097 bytes would be refused within the entries. Here it comes after the only entry,
  // so it is counted like the empty line behind it, which makes three lines.
  writeEditFile("x\r\n" + std::string(kLongestPath + 1, 'n') + "\r\n\r\n");
  ui.answers = {true};
  EXPECT_EQ(LoadFromEditFile(workspace), 0);
  EXPECT_EQ(ui.questions.back().text, "元の行数=1 後の行数=3  行数が違っているので、予想外の結果になるおそれがあります。続行しますか?");
  EXPECT_EQ(after(1), (Entry{"", "x"}));
}

TEST_F(EditFileTest, TheLineCountIsComparedWithTheRowCountAfterReading) {
  loadNames({"a", "b"});
  writeEditFile("x\r\ny\r\n");
  // Shrinks the list to one entry while the lines are being read. The two lines matched when the
  // reading began, so the question proves that the row count is looked up again afterwards.
  ui.onProcessEvents = [&] { entries.setRowCount(2); };
  // No answer is queued, and the result 0 shows that the recording interface then goes on as if OK
  // had been chosen. EveryTruncatedPrefixReads relies on this too.
  EXPECT_EQ(LoadFromEditFile(workspace), 0);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].text,
            "元の行数=1 後の行数=2  行数が違っているので、予想外の結果になるおそれがあります。続行しますか?");
}

TEST_F(EditFileTest, ExtensionsAcrossAChangedOption) {
  struct Case {
    const char* name;
    bool writeWithout;
    bool readWithout;
    std::vector<std::string> names;
    std::string typed;  // empty: the file is read back as written
    std::vector<std::string> expected;
  };
  // The extension always comes from the old name, never from the typed text: "b.doc" for a.txt
  // gives b.doc.txt, and "c" for b.tar.gz gives c.gz. As .bashrc is all extension, it doubles when
  // only the reader has the option on, and is lost when only the writer has.
  const Case cases[] = {
      {"extension twice", false, true, {"a.txt", "noext", ".bashrc"}, "", {"a.txt.txt", "noext", ".bashrc.bashrc"}},
      {"extension lost", true, false, {"a.txt", "noext", ".bashrc"}, "", {"a", "noext", ""}},
      {"typed extension stays", true, true, {"a.txt", "b.tar.gz"}, "b.doc\r\nc\r\n", {"b.doc.txt", "c.gz"}},
      {"empty line gives the extension", true, true, {"a.txt", "noext"}, "\r\n\r\n", {".txt", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    loadNames(c.names);
    ui.setOption(Option::ConfigNotExtension, c.writeWithout);
    WriteEditFile(workspace, LoadSource::Drop);
    if (!c.typed.empty()) writeEditFile(c.typed);
    ui.setOption(Option::ConfigNotExtension, c.readWithout);
    EXPECT_EQ(LoadFromEditFile(workspace), 0);
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(after(static_cast<int>(i) + 1).name, c.expected[i]) << i;
  }
}

TEST_F(EditFileTest, AnUnchangedNameSharesTheOldNamesText) {
  for (bool notExtension : {false, true}) {
    SCOPED_TRACE(notExtension);
    loadNames({"unchanged name.txt", "changed name.txt"});
    ui.setOption(Option::ConfigNotExtension, notExtension);
    WriteEditFile(workspace, LoadSource::Drop);
    writeEditFile(notExtension ? "unchanged name\r\nchanged name 2\r\n" : "unchanged name.txt\r\nchanged name 2.txt\r\n");
    EXPECT_EQ(LoadFromEditFile(workspace), 0);
    // Compares addresses, not text: an unchanged name must point to the storage of the old name
    // instead of holding a second copy, even when it was put together from the line and the old
    // extension.
    EXPECT_EQ(entries.cell(FILE_NAME_AFTER, 1).data(), entries.cell(FILE_NAME, 1).data());
    EXPECT_EQ(entries.cell(FILE_NAME_AFTER, 2), "changed name 2.txt");
  }
}

TEST_F(EditFileTest, ReadingWithoutAnEditFileFailsAndChangesNothing) {
  loadNames({"a"});
  entries.setCell(FILE_NAME_AFTER, 1, "kept");
  // The only status expected at the end, which shows that the failure comes before the reader sets
  // any.
  ui.setStatusText("before");
  EXPECT_EQ(errorOf([&] { LoadFromEditFile(workspace); }),
            "ファイルの操作に失敗しました (" + fs.errorText(errorNumber(std::errc::no_such_file_or_directory)) + ")");
  EXPECT_EQ(after(1), (Entry{"", "kept"}));
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"before"}));
}

TEST_F(EditFileTest, AFileRefusedHalfWayLeavesTheListAsItWas) {
  const std::string longest(kLongestPath, 'n');
  struct Case {
    const char* name;
    std::string bytes;
    std::function<void()> fault;
    std::string error;
  };
  // For three entries the size limit is 3 * (3 * 4096 + 2) = 36870 bytes, so 36871 line feeds are
  // refused by size and not by line count. The overlong lines stay under that limit and are
  // refused by length, with the number of the line, whether or not a line break follows.
  const Case cases[] = {
      {"a line longer than a path", "x\r\n" + longest + "n\r\nz\r\n", [] {},
       "編集用テキストファイルの行が長すぎて名前になりません ( 2 行目が 4096 バイトを超えています )"},
      {"a last line longer than a path, without its break", "x\r\ny\r\n" + longest + "n", [] {},
       "編集用テキストファイルの行が長すぎて名前になりません ( 3 行目が 4096 バイトを超えています )"},
      {"a line longer than the text of the longest path", "x\r\n" + std::string(3 * kLongestPath + 1, 'n'), [] {},
       "編集用テキストファイルの行が長すぎて名前になりません ( 2 行目が 4096 バイトを超えています )"},
      {"a file bigger than the entries' paths' text", std::string(3 * (3 * 4096 + 2) + 1, '\n'), [] {},
       "編集用テキストファイルが大きすぎます ( 36871 バイト、上限 36870 バイト )"},
      // Last: the fault stays on the path.
      {"a failed read in the third line", "x\r\ny\r\nz\r\n",
       [&] { fs.failReads(kEditFile, errorNumber(std::errc::io_error), 8); },
       "ファイルの操作に失敗しました (" + fs.errorText(errorNumber(std::errc::io_error)) + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadNames({"a", "b", "c"});
    entries.setCell(FILE_NAME_AFTER, 1, "kept");
    writeEditFile(c.bytes);
    c.fault();
    EXPECT_EQ(errorOf([&] { LoadFromEditFile(workspace); }), c.error);
    EXPECT_EQ(after(1), (Entry{"", "kept"}));
    EXPECT_EQ(after(2), (Entry{"", ""}));
    EXPECT_EQ(after(3), (Entry{"", ""}));
    EXPECT_TRUE(ui.questions.empty());
  }
}

TEST_F(EditFileTest, AnEditFileThatIsAFolderCannotBeReadOrWritten) {
  fs.addFolder(kEditFile);
  loadNames({"a"});
  const std::string isAFolder = fs.errorText(errorNumber(std::errc::is_a_directory));
  // Reading and writing report the same system error under different opening words, so the two
  // messages cannot share one expected string.
  EXPECT_EQ(errorOf([&] { LoadFromEditFile(workspace); }), "ファイルの操作に失敗しました (" + isAFolder + ")");
  EXPECT_EQ(errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); }),
            "編集用テキストファイルの操作に失敗しました (" + isAFolder + ")");
}

TEST_F(EditFileTest, AMissingProgramFolderCannotBeWritten) {
  // Changed after the workspace was built, so the path of the edit file has to be put together at
  // each call.
  workspace.programFolder = kProgramFolder + "missing/";
  loadNames({"a"});
  EXPECT_EQ(errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); }),
            "編集用テキストファイルの操作に失敗しました (" +
                fs.errorText(errorNumber(std::errc::no_such_file_or_directory)) + ")");
  EXPECT_TRUE(ui.statuses.empty());
}

TEST_F(EditFileTest, AFailedWriteOrCloseRaises) {
  const std::string full = "編集用テキストファイルの操作に失敗しました (" +
                           fs.errorText(errorNumber(std::errc::no_space_on_device)) + ")";
  // A full disk shows at the close, once every line was handed over, or at the write of a
  // line, after which no line is tried.
  fs.failClose(kEditFile, errorNumber(std::errc::no_space_on_device));
  loadNames({"a"});
  EXPECT_EQ(errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); }), full);
  // The single line was handed over and its event pause taken, so the error can only come from the
  // close. A close whose result was ignored would lose the file unnoticed.
  EXPECT_EQ(ui.processEventsCalls, 1);

  ui.processEventsCalls = 0;
  fs.failWrites(kEditFile, errorNumber(std::errc::no_space_on_device), 100);
  loadNames(std::vector<std::string>(20000, "a-name-of-some-length.txt"));
  EXPECT_EQ(errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); }), full);
  // The pauses stop at 100 although 20000 lines are waiting: a failed write ends the loop at once
  // instead of being noticed at the close.
  EXPECT_EQ(ui.processEventsCalls, 100);
}

TEST_F(EditFileTest, NamesHoldingByteCodePointsAreRefused) {
  const std::string ef00 = "\xEE\xBC\x80";
  const std::string efff = "\xEE\xBF\xBF";
  struct Case {
    const char* name;
    Entry bad;
    bool noDirEdit;
    bool notExtension;
    bool refused;
  };
  // Only text that would really go into a line is checked, so a bad folder or extension is
  // accepted while its option keeps it out. The last case holds the direct neighbours of the
  // range, EE BB BF and EF 80 80.
  const Case cases[] = {
      {"U+EF00", {"/p/", "b" + ef00}, false, false, true},
      {"U+EFFF", {"/p/", efff + "b"}, false, false, true},
      {"in the folder", {"/p" + ef00 + "/", "b"}, true, false, true},
      {"in the folder, folders not written", {"/p" + ef00 + "/", "b"}, false, false, false},
      {"in the extension", {"/p/", "b.x" + efff}, false, false, true},
      {"in the extension, extensions not written", {"/p/", "b.x" + efff}, false, true, false},
      {"U+EEFF and U+F000 are no byte code points", {"/p/", "\xEE\xBB\xBF\xEF\x80\x80"}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setOptions(c.noDirEdit, c.notExtension);
    // Row 1 holds control bytes, which have code points and must not be refused. Row 3 is bad
    // under every option, so each case ends in an error and the row number tells whether row 2 was
    // accepted.
    load({{"/p/", "a\n\t\r\x1a"}, c.bad, {"/p/", "c" + ef00 + "d"}});
    writeEditFile("earlier");
    ui.statuses.clear();
    const std::string message = errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); });
    if (!c.refused) {
      // The third row is refused, after the second row was looked at.
      EXPECT_EQ(message, "編集用テキストファイルに書けない文字(U+EF00～U+EFFF)を含む名前があります ( 3 行目 )");
    } else {
      EXPECT_EQ(message, "編集用テキストファイルに書けない文字(U+EF00～U+EFFF)を含む名前があります ( 2 行目 )");
    }
    // The old contents survive because the names are checked before the file is opened and
    // emptied.
    EXPECT_EQ(editFile(), "earlier");
    EXPECT_TRUE(ui.statuses.empty());
  }
}

TEST_F(EditFileTest, EveryByteMakesTheRoundTripAndAByteCodePointIsFoundAnywhere) {
  const std::string plain = "a-long-name-\xe5\x86\x99\xff-of-many-bytes.txt";
  // Runs up to and including the size, so the code point U+EF41 is also tried behind the last
  // byte. Some positions fall inside the three bytes of the Japanese character or next to the
  // stray FF, where a search that steps by whole characters could miss it.
  for (std::size_t at = 0; at <= plain.size(); ++at) {
    std::string name = plain;
    name.insert(at, "\xEE\xBD\x81");
    loadNames({plain, name});
    EXPECT_EQ(errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); }),
              "編集用テキストファイルに書けない文字(U+EF00～U+EFFF)を含む名前があります ( 2 行目 )")
        << at;
  }
  // Every byte but the delimiter, control bytes and bytes that are not UTF-8 included, alone
  // and after one another.
  std::vector<std::string> names;
  std::string all;
  // Starts at 1 because a path cannot hold a zero byte. That leaves 254 names of one byte, and one
  // more made of all of them in a row.
  for (int c = 1; c < 256; ++c) {
    if (c == '/') continue;
    names.emplace_back(1, static_cast<char>(c));
    all += static_cast<char>(c);
  }
  names.push_back(all);
  for (bool notExtension : {false, true}) {
    for (bool noDirEdit : {false, true}) {
      SCOPED_TRACE(testing::Message() << "folders " << noDirEdit << ", extensions " << !notExtension);
      setOptions(noDirEdit, notExtension);
      load({});
      std::vector<Entry> list;
      // The byte stands in the folder as well as in the name, so with whole paths both parts make
      // the round trip.
      for (const auto& name : names) list.push_back({"/p" + name + "/", name});
      load(list);
      WriteEditFile(workspace, LoadSource::Drop);
      EXPECT_EQ(LoadFromEditFile(workspace), 0);
      EXPECT_TRUE(ui.questions.empty());
      for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(after(static_cast<int>(i) + 1), (Entry{noDirEdit ? list[i].folder : "", list[i].name})) << i;
      }
    }
  }
}

TEST_F(EditFileTest, ANameOnlyRefusedAfterAnOptionChangeStopsTheWriting) {
  loadNames({"a.txt", "b.x\xEE\xBC\x80y", "c"});
  ui.setOption(Option::ConfigNotExtension, true);
  ui.onProcessEvents = [&] { ui.setOption(Option::ConfigNotExtension, false); };
  EXPECT_EQ(errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); }),
            "編集用テキストファイルに書けない文字(U+EF00～U+EFFF)を含む名前があります ( 2 行目 )");
  EXPECT_EQ(editFile(), "a\r\n");
}

// Editors differ: some put one U+FFFD for a run of invalid bytes, others one for each byte. For
// the run FF FE, one or two therefore count as unchanged and three as typed. Any other difference
// in the line means it was edited, and then the U+FFFD stays in the name; the same holds for an
// edited folder in a whole path.
TEST_F(EditFileTest, ReplacementCharactersAnEditorPutForInvalidBytesLeaveTheNameAsItWas) {
  const std::string& r = kReplacement;
  struct Case {
    const char* name;
    bool noDirEdit;
    std::string file;  // the edit file as the editor saved it
    std::vector<Entry> after;
  };
  // Rows: a name with a run of two invalid bytes, a name with one invalid byte and an LF, a
  // UTF-8 name, and a folder that is not UTF-8.
  const Case cases[] = {
      {"one replacement for a run of two", false, r + "x.txt\r\nl" + kLf + r + "\r\nok\r\nn\r\n",
       {{"", "\xff\xfe" "x.txt"}, {"", "l\n\xe9"}, {"", "ok"}, {"", "n"}}},
      {"two for a run of two", false, r + r + "x.txt\r\nl" + kLf + kE9 + "\r\nok\r\nn\r\n",
       {{"", "\xff\xfe" "x.txt"}, {"", "l\n\xe9"}, {"", "ok"}, {"", "n"}}},
      {"three for a run of two are typed", false, r + r + r + "x.txt\r\nl" + kLf + kE9 + "\r\nok\r\nn\r\n",
       {{"", r + r + r + "x.txt"}, {"", "l\n\xe9"}, {"", "ok"}, {"", "n"}}},
      {"a replacement typed into a name that is UTF-8", false,
       kFF + kFE + "x.txt\r\nl" + kLf + kE9 + "\r\nok" + r + "\r\nn\r\n",
       {{"", "\xff\xfe" "x.txt"}, {"", "l\n\xe9"}, {"", "ok" + r}, {"", "n"}}},
      {"a replacement beside an edit", false, r + "y.txt\r\nl" + kLf + r + "2\r\nok\r\nn\r\n",
       {{"", r + "y.txt"}, {"", "l\n" + r + "2"}, {"", "ok"}, {"", "n"}}},
      {"whole paths", true,
       "/p/" + r + "x.txt\r\n/p/l" + kLf + r + "\r\n/p/ok\r\n/q" + r + "/n\r\n",
       {{"/p/", "\xff\xfe" "x.txt"}, {"/p/", "l\n\xe9"}, {"/p/", "ok"}, {"/q\xe9/", "n"}}},
      {"whole paths, the folder edited", true,
       "/p/" + r + "x.txt\r\n/p/l" + kLf + r + "\r\n/p/ok\r\n/r" + r + "/n\r\n",
       {{"/p/", "\xff\xfe" "x.txt"}, {"/p/", "l\n\xe9"}, {"/p/", "ok"}, {"/r" + r + "/", "n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setOptions(c.noDirEdit, false);
    load({{"/p/", "\xff\xfe" "x.txt"}, {"/p/", "l\n\xe9"}, {"/p/", "ok"}, {"/q\xe9/", "n"}});
    writeEditFile(c.file);
    EXPECT_EQ(LoadFromEditFile(workspace), 0);
    for (std::size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(after(static_cast<int>(i) + 1), c.after[i]) << i;
  }
}

TEST_F(EditFileTest, ADamagedLineIsComparedWithTheLineWrittenWithoutExtensions) {
  setOptions(false, true);
  loadNames({"\xe9t\xe9.txt", "\xe9.txt"});
  WriteEditFile(workspace, LoadSource::Drop);
  EXPECT_EQ(editFile(), kE9 + "t" + kE9 + "\r\n" + kE9 + "\r\n");
  // The comparison has to use the line as written, E9 "t" E9 without ".txt"; against the full name
  // the first line would look edited. The second line has an added "x", so its U+FFFD is kept and
  // the old extension appended.
  writeEditFile(kReplacement + "t" + kReplacement + "\r\n" + kReplacement + "x\r\n");
  EXPECT_EQ(LoadFromEditFile(workspace), 0);
  EXPECT_EQ(after(1), (Entry{"", "\xe9t\xe9.txt"}));
  EXPECT_EQ(after(2), (Entry{"", kReplacement + "x.txt"}));
}

TEST_F(EditFileTest, EveryTruncatedPrefixReads) {
  load(kMixedEntries);
  ui.setOption(Option::ConfigNoDirEdit, true);
  WriteEditFile(workspace, LoadSource::Drop);
  // The extra line makes the longest prefixes run past the last entry, so the case of too many
  // lines is covered as well.
  const std::string valid = editFile() + "extra\r\n";
  writeEditFile(valid);
  ASSERT_EQ(LoadFromEditFile(workspace), 0);
  std::vector<Entry> full;
  const int rows = static_cast<int>(kMixedEntries.size());
  for (int row = 1; row <= rows; ++row) full.push_back(after(row));

  for (std::size_t size = 0; size <= valid.size(); ++size) {
    SCOPED_TRACE(size);
    const std::string prefix = valid.substr(0, size);
    const auto breaks = static_cast<int>(std::count(prefix.begin(), prefix.end(), '\n'));
    // An unfinished last line counts: "/p/a.txt\r" has no line feed but is one line, while an
    // empty prefix has none.
    const int lines = breaks + (prefix.empty() || prefix.back() == '\n' ? 0 : 1);
    for (int row = 1; row <= rows + 2; ++row) {
      // Marks the rows, including two past the entries, with values no line can give, so that a
      // row left alone differs from one that was set to empty.
      entries.setCell(DIR_PATH_AFTER, row, "untouched/");
      entries.setCell(FILE_NAME_AFTER, row, "untouched");
    }
    writeEditFile(prefix);
    ui.questions.clear();
    EXPECT_EQ(LoadFromEditFile(workspace), 0);
    // Exactly one length of file goes without a question: from the first byte of the seventh line
    // up to and including its line feed.
    EXPECT_EQ(ui.questions.size(), lines == rows ? 0u : 1u);
    for (int row = 1; row <= rows + 2; ++row) {
      const Entry got = after(row);
      // The line after the last entry is only counted.
      if (row > lines || row > rows) {
        EXPECT_EQ(got, (Entry{"untouched/", "untouched"})) << row;
      } else if (row < lines || prefix.back() == '\n') {
        EXPECT_EQ(got, full[static_cast<std::size_t>(row) - 1]) << row;
      } else {
        // The cut line is a start of the whole line's text, read back as bytes (a code
        // point cut short stays as its bytes).
        const Entry& whole = full[static_cast<std::size_t>(row) - 1];
        // On the first line rfind gives npos, and npos + 1 wraps to 0, so the text then starts at
        // the beginning of the prefix.
        std::string text = prefix.substr(prefix.rfind('\n') + 1);
        // The cut can fall between CR and LF; the reader drops the CR, so the expected text must
        // lose it too.
        std::erase(text, '\r');
        EXPECT_TRUE(nameText(whole.folder + whole.name).starts_with(text)) << row;
        // Folder and name are compared joined, because a cut moves the split: "/p/q" reads as
        // folder "/p/" and name "q", while in the whole line q belongs to the folder.
        EXPECT_EQ(got.folder + got.name, nameBytes(text)) << row;
      }
    }
  }
}

}  // namespace
}  // namespace tavisto
