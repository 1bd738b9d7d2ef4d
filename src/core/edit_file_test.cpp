#include "core/edit_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/path_parts.h"
#include "core/workspace.h"
#include "testing/memory_file_system.h"
#include "testing/recording_user_interface.h"

namespace tavisto {
namespace {

int errorNumber(std::errc error) { return static_cast<int>(error); }

const std::string kProgramFolder = "/home/user/";
const std::string kEditFile = kProgramFolder + "~tmp.txt";

struct Entry {
  std::string folder;
  std::string name;
};

class EditFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs.addFolder(kProgramFolder); }
  void load(const std::vector<Entry>& list) {
    entries.setRowCount(static_cast<int>(list.size()) + 1);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      entries.setCell(ROW_COUNT, row, std::to_string(row));
      entries.setCell(DIR_PATH, row, list[i].folder);
      entries.setCell(FILE_NAME, row, list[i].name);
      entries.setCell(DIR_PATH_AFTER, row, "");
      entries.setCell(FILE_NAME_AFTER, row, "");
    }
  }
  void loadNames(const std::vector<std::string>& names) {
    std::vector<Entry> list;
    for (const auto& name : names) list.push_back({"/p/", name});
    load(list);
  }
  void setOptions(bool noDirEdit, bool notExtension) {
    ui.setOption(Option::ConfigNoDirEdit, noDirEdit);
    ui.setOption(Option::ConfigNotExtension, notExtension);
  }
  Entry after(int row) const {
    return {std::string(entries.cell(DIR_PATH_AFTER, row)), std::string(entries.cell(FILE_NAME_AFTER, row))};
  }
  std::string editFile() const { return fs.contents(kEditFile); }
  void writeEditFile(const std::string& bytes) { fs.addFile(kEditFile, bytes); }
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
  Workspace workspace{entries, ui, fs, kProgramFolder};
};

bool operator==(const Entry& a, const Entry& b) { return a.folder == b.folder && a.name == b.name; }
void PrintTo(const Entry& e, std::ostream* out) { *out << '{' << testing::PrintToString(e.folder) << ", " << testing::PrintToString(e.name) << '}'; }

TEST_F(EditFileTest, WholePathsReadBackAreMadeAbsoluteInTheCurrentFolder) {
  workspace.currentFolder = "/home/u";
  load({{"/p/", "a.txt"}, {"/p/", "b.txt"}, {"/p/", "c.txt"}, {"/p/", ".bashrc"}});
  setOptions(true, false);
  writeEditFile("sub/a.txt\r\n/p/./q//b.txt\r\nc.txt\r\n/p/\r\n");
  EXPECT_EQ(LoadFromEditFile(workspace), 0);
  EXPECT_EQ(after(1), (Entry{"/home/u/sub/", "a.txt"}));
  EXPECT_EQ(after(2), (Entry{"/p/q/", "b.txt"}));
  EXPECT_EQ(after(3), (Entry{"/home/u/", "c.txt"}));
  // A line whose name is empty keeps it empty (with the extension option it is all extension).
  EXPECT_EQ(after(4), (Entry{"/p/", ""}));
}

const std::vector<Entry> kMixedEntries = {
    {"/p/", "a.txt"},
    {"/p/q/", "noext"},
    {"/p/", ".bashrc"},
    {"", "x.tar.gz"},
    {"/p/", "\xff\xfe.b\x80n"},  // not valid UTF-8
    {"/p/日本/", "写真 1.JPG"},
};

TEST_F(EditFileTest, RoundTripsUnderEveryOptionCombination) {
  struct Case {
    const char* name;
    bool noDirEdit;
    bool notExtension;
    std::string file;
  };
  const Case cases[] = {
      {"names", false, false,
       "a.txt\r\nnoext\r\n.bashrc\r\nx.tar.gz\r\n\xff\xfe.b\x80n\r\n写真 1.JPG\r\n"},
      {"names without extensions", false, true, "a\r\nnoext\r\n\r\nx.tar\r\n\xff\xfe\r\n写真 1\r\n"},
      {"paths", true, false,
       "/p/a.txt\r\n/p/q/noext\r\n/p/.bashrc\r\nx.tar.gz\r\n/p/\xff\xfe.b\x80n\r\n/p/日本/写真 1.JPG\r\n"},
      {"paths without extensions", true, true,
       "/p/a\r\n/p/q/noext\r\n/p/\r\nx.tar\r\n/p/\xff\xfe\r\n/p/日本/写真 1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(kMixedEntries);
    setOptions(c.noDirEdit, c.notExtension);
    WriteEditFile(workspace, LoadSource::Drop);
    EXPECT_EQ(editFile(), c.file);
    EXPECT_EQ(LoadFromEditFile(workspace), 0);
    EXPECT_TRUE(ui.questions.empty());
    for (std::size_t i = 0; i < kMixedEntries.size(); ++i) {
      const Entry& entry = kMixedEntries[i];
      EXPECT_EQ(after(static_cast<int>(i) + 1), (Entry{c.noDirEdit ? entry.folder : "", entry.name})) << i;
    }
  }
}

TEST_F(EditFileTest, WritingReportsEachLine) {
  loadNames({"a", "b"});
  WriteEditFile(workspace, LoadSource::Drop);
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"編集用テキストファイルに書き込み中... ( 1/2 )",
                                                   "編集用テキストファイルに書き込み中... ( 2/2 )"}));
  EXPECT_EQ(ui.processEventsCalls, 2);
  ui.statuses.clear();
  WriteEditFile(workspace, LoadSource::CommandLine);
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"編集用テキストファイルに書き込み中...",
                                                   "編集用テキストファイルに書き込み中... ( 1/2 )",
                                                   "編集用テキストファイルに書き込み中... ( 2/2 )"}));
}

TEST_F(EditFileTest, WritingEmptiesAnExistingFile) {
  writeEditFile(std::string(1000, 'x'));
  loadNames({"a"});
  WriteEditFile(workspace, LoadSource::Drop);
  EXPECT_EQ(editFile(), "a\r\n");
}

TEST_F(EditFileTest, TheFolderOptionIsReadOnceAndTheExtensionOptionPerLine) {
  loadNames({"a.txt", "b.txt"});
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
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
  writeEditFile("x\r\ny\r\nz\r\n");
  ui.answers = {false};
  EXPECT_EQ(LoadFromEditFile(workspace), -1);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].text,
            "元の行数=1 後の行数=3  行数が違っているので、予想外の結果になるおそれがあります。続行しますか?");
  EXPECT_EQ(ui.status(), "処理中断 ( 行数違いに対する、ユーザによる中断 )");
  EXPECT_EQ(after(1), (Entry{"", "x"}));
  // Extra lines land in hidden rows.
  EXPECT_EQ(entries.rowCount(), 2);
  EXPECT_EQ(after(2), (Entry{"", "y"}));
  EXPECT_EQ(after(3), (Entry{"", "z"}));
}

TEST_F(EditFileTest, TheLineCountIsComparedWithTheRowCountAfterReading) {
  loadNames({"a", "b"});
  writeEditFile("x\r\ny\r\n");
  ui.onProcessEvents = [&] { entries.setRowCount(2); };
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
    EXPECT_EQ(entries.cell(FILE_NAME_AFTER, 1).data(), entries.cell(FILE_NAME, 1).data());
    EXPECT_EQ(entries.cell(FILE_NAME_AFTER, 2), "changed name 2.txt");
  }
}

TEST_F(EditFileTest, ReadingWithoutAnEditFileFailsAndChangesNothing) {
  loadNames({"a"});
  entries.setCell(FILE_NAME_AFTER, 1, "kept");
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
  const Case cases[] = {
      {"a line longer than a path", "x\r\n" + longest + "n\r\nz\r\n", [] {},
       "編集用テキストファイルの行が長すぎて名前になりません ( 2 行目が 4096 バイトを超えています )"},
      {"a last line longer than a path, without its break", "x\r\ny\r\n" + longest + "n", [] {},
       "編集用テキストファイルの行が長すぎて名前になりません ( 3 行目が 4096 バイトを超えています )"},
      {"a file bigger than the entries' paths", std::string(3 * 4098 + 1, '\n'), [] {},
       "編集用テキストファイルが大きすぎます ( 12295 バイト、上限 12294 バイト )"},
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
  EXPECT_EQ(errorOf([&] { LoadFromEditFile(workspace); }), "ファイルの操作に失敗しました (" + isAFolder + ")");
  EXPECT_EQ(errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); }),
            "編集用テキストファイルの操作に失敗しました (" + isAFolder + ")");
}

TEST_F(EditFileTest, AMissingProgramFolderCannotBeWritten) {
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
  EXPECT_EQ(ui.processEventsCalls, 1);

  ui.processEventsCalls = 0;
  fs.failWrites(kEditFile, errorNumber(std::errc::no_space_on_device), 100);
  loadNames(std::vector<std::string>(20000, "a-name-of-some-length.txt"));
  EXPECT_EQ(errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); }), full);
  EXPECT_EQ(ui.processEventsCalls, 100);
}

TEST_F(EditFileTest, NamesThatALineCannotCarryAreRefused) {
  struct Case {
    const char* name;
    Entry bad;
    bool noDirEdit;
    bool notExtension;
    bool refused;
  };
  const Case cases[] = {
      {"lf", {"/p/", "b\nc"}, false, false, true},
      {"cr", {"/p/", "b\r"}, false, false, true},
      {"tab", {"/p/", "\tb"}, false, false, true},
      {"byte 26", {"/p/", "b\x1a"}, false, false, true},
      {"lf in the folder", {"/p\n/", "b"}, true, false, true},
      {"tab in the folder, folders not written", {"/p\t/", "b"}, false, false, false},
      {"lf in the extension", {"/p/", "b.x\ny"}, false, false, true},
      {"lf in the extension, extensions not written", {"/p/", "b.x\ny"}, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setOptions(c.noDirEdit, c.notExtension);
    load({{"/p/", "a"}, c.bad, {"/p/", "c\td"}});
    writeEditFile("earlier");
    ui.statuses.clear();
    const std::string message = errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); });
    if (!c.refused) {
      // The third row's tab is refused, after the second row was looked at.
      EXPECT_EQ(message, "編集用テキストファイルに書けない文字(改行・タブ等)を含む名前があります ( 3 行目 )");
    } else {
      EXPECT_EQ(message, "編集用テキストファイルに書けない文字(改行・タブ等)を含む名前があります ( 2 行目 )");
    }
    EXPECT_EQ(editFile(), "earlier");
    EXPECT_TRUE(ui.statuses.empty());
  }
}

TEST_F(EditFileTest, AnUnwritableByteIsFoundAtAnyPlaceOfALongName) {
  const std::string plain = "a-long-name-\xe5\x86\x99\xff-of-many-bytes.txt";
  for (char bad : {'\n', '\r', '\t', '\x1a'}) {
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string name = plain;
      name[at] = bad;
      loadNames({plain, name});
      EXPECT_EQ(errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); }),
                "編集用テキストファイルに書けない文字(改行・タブ等)を含む名前があります ( 2 行目 )")
          << int(bad) << " at " << at;
    }
  }
  // Other control bytes and every byte from 0x1B up make the trip.
  std::string others;
  for (int c = 1; c < 256; ++c) {
    if (c != '\n' && c != '\r' && c != '\t' && c != 0x1a && c != '/') others += static_cast<char>(c);
  }
  loadNames({others});
  WriteEditFile(workspace, LoadSource::Drop);
  EXPECT_EQ(LoadFromEditFile(workspace), 0);
  EXPECT_EQ(after(1), (Entry{"", others}));
}

TEST_F(EditFileTest, ANameOnlyRefusedAfterAnOptionChangeStopsTheWriting) {
  loadNames({"a.txt", "b.x\ty", "c"});
  ui.setOption(Option::ConfigNotExtension, true);
  ui.onProcessEvents = [&] { ui.setOption(Option::ConfigNotExtension, false); };
  EXPECT_EQ(errorOf([&] { WriteEditFile(workspace, LoadSource::Drop); }),
            "編集用テキストファイルに書けない文字(改行・タブ等)を含む名前があります ( 2 行目 )");
  EXPECT_EQ(editFile(), "a\r\n");
}

TEST_F(EditFileTest, EveryTruncatedPrefixReads) {
  load(kMixedEntries);
  ui.setOption(Option::ConfigNoDirEdit, true);
  WriteEditFile(workspace, LoadSource::Drop);
  const std::string valid = editFile() + "extra\r\n";
  writeEditFile(valid);
  ASSERT_EQ(LoadFromEditFile(workspace), 0);
  std::vector<Entry> full;
  for (int row = 1; row <= 7; ++row) full.push_back(after(row));

  for (std::size_t size = 0; size <= valid.size(); ++size) {
    SCOPED_TRACE(size);
    const std::string prefix = valid.substr(0, size);
    const auto breaks = static_cast<int>(std::count(prefix.begin(), prefix.end(), '\n'));
    const int lines = breaks + (prefix.empty() || prefix.back() == '\n' ? 0 : 1);
    for (int row = 1; row <= 8; ++row) {
      entries.setCell(DIR_PATH_AFTER, row, "untouched/");
      entries.setCell(FILE_NAME_AFTER, row, "untouched");
    }
    writeEditFile(prefix);
    ui.questions.clear();
    EXPECT_EQ(LoadFromEditFile(workspace), 0);
    EXPECT_EQ(ui.questions.size(), lines == 6 ? 0u : 1u);
    for (int row = 1; row <= 8; ++row) {
      const Entry got = after(row);
      if (row > lines) {
        EXPECT_EQ(got, (Entry{"untouched/", "untouched"})) << row;
      } else if (row < lines || prefix.back() == '\n') {
        EXPECT_EQ(got, full[static_cast<std::size_t>(row) - 1]) << row;
      } else {
        const Entry& whole = full[static_cast<std::size_t>(row) - 1];
        const std::string got_path = got.folder + got.name;
        EXPECT_EQ((whole.folder + whole.name).compare(0, got_path.size(), got_path), 0) << row;
      }
    }
  }
}

}  // namespace
}  // namespace tavisto
