// Names are bytes: whatever Linux allows in a name travels through the load, the edit file
// (as text), the rename run and the undo load unchanged; only a name that already holds the
// code points the edit file uses for single bytes is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/edit_file.h"
#include "core/entry_list.h"
#include "core/error.h"
#include "core/load_entries.h"
#include "core/name_text.h"
#include "core/path_parts.h"
#include "core/rename_run.h"
#include "core/undo_files.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"
#include "testing/recording_user_interface.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

constexpr std::size_t kNameMax = 255;

// Every name below is one the file system takes.
std::vector<std::string> hostileNames() {
  std::vector<std::string> names;
  for (int byte = 1; byte <= 0xFF; ++byte) {
    const char c = static_cast<char>(byte);
    if (c == '/') continue;
    if (c != '.') names.emplace_back(1, c);
    names.push_back(std::string("x") + c + "y");
  }
  const std::vector<std::string> more = {
      // not UTF-8: stray continuation, cut sequences, a surrogate, an overlong '/', 5 bytes
      "\x80\x80", "\xff\xfe", "\xc3(", "\xe2\x82", "\xed\xa0\x80", "\xc0\xaf", "\xf8\x88\x80\x80\x80",
      // line breaks, tabs and the end mark, alone and together
      "\r\n", "\n\n", "trail\r", "\x1a\x1a", "\t\t", "a\tb\nc\rd\x1a" "e",
      // the replacement character that editors put for bytes that are not UTF-8
      "\xef\xbf\xbd", "\xef\xbf\xbd\xff",
      // options to any program that would take them
      "-rf", "--help", "--", "-n x",
      // shell syntax
      "$(touch pwned)", "`touch pwned`", ";rm -rf ~", "a|b", "a && b", "'single'", "\"double\"",
      "*.*", "[a-z]", "~user", "$HOME", "${IFS}", ">out", "<in", "!!", "#comment", "%s%n%x",
      "a\\b", "\\\\", "$'\\n'", "{a,b}",
      // blanks and dots
      "  lead", "trail  ", "a  b", "...", "..a", "a.", ". .", ".hidden", "x.tar.gz",
      // the longest names: 255 bytes of ASCII, and of three-byte characters
      std::string(kNameMax - 4, 'n') + ".txt", [] {
        std::string name;
        while (name.size() < kNameMax) name += "あ";
        return name;
      }(),
  };
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

// The edited line of the edit file: a prefix, but within the length a name may have. One long name grows
// past it on purpose (see kGrows).
std::string edited(const std::string& line) {
  if (line.size() + 2 > kNameMax && line.front() != 'n') return "R" + line.substr(1);
  return "r-" + line;
}
const std::string kGrows = std::string(kNameMax - 4, 'n') + ".txt";

struct Options {
  const char* name;
  bool noDirEdit;
  bool notExtension;
};

class HostileNamesTest : public ::testing::TestWithParam<Options> {
 protected:
  std::map<std::string, std::string> present() const {
    std::map<std::string, std::string> result;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "in")) {
      const std::string path = entry.path().string().substr((folder / "in/").size());
      result[path] = entry.is_directory() ? "folder" : folder.read("in/" + path);
    }
    return result;
  }

  TempFolder folder;
  EntryList entries;
  RecordingUserInterface ui;
  RealFileSystem fs;
  Workspace workspace{entries, ui, fs, folder.path()};
};

TEST_P(HostileNamesTest, LoadEditRenameAndUndoKeepEveryByte) {
  const Options options = GetParam();
  const std::vector<std::string> names = hostileNames();
  folder.makeFolder("in");
  for (const std::string& name : names) folder.write("in/" + name, "was " + name);
  const std::string odd = "$(x) dir;`y` \xff";
  folder.makeFolder("in/" + odd);
  folder.write("in/" + odd + "/-inner", "inner");
  const auto original = present();
  ASSERT_EQ(original.size(), names.size() + 2);  // every name is a file of its own

  ui.setOption(Option::ConfigInDirectory, true);
  ui.setOption(Option::ConfigNoDirEdit, options.noDirEdit);
  ui.setOption(Option::ConfigNotExtension, options.notExtension);
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  LoadEntries(workspace, {folder / "in"}, LoadSource::Drop);
  ASSERT_EQ(entries.entryCount(), static_cast<int>(names.size()) + 1);
  std::set<std::string> loaded;
  for (int row = 1; row <= entries.entryCount(); ++row) {
    EXPECT_EQ(entries.cell(DIR_PATH, row), folder / "in/");
    loaded.emplace(entries.cell(FILE_NAME, row));
  }
  std::set<std::string> expectedNames(names.begin(), names.end());
  expectedNames.insert(odd);
  ASSERT_EQ(loaded, expectedNames);

  // The edit file holds each name's text; the "editor" edits each line.
  WriteEditFile(workspace, LoadSource::Drop);
  std::string editedFile;
  std::string written;
  std::map<std::string, std::string> renamed = original;  // what in/ holds after the run
  for (int row = 1; row <= entries.entryCount(); ++row) {
    const std::string name(entries.cell(FILE_NAME, row));
    const std::string line = nameText(options.notExtension ? nameWithoutExtension(name) : name);
    const std::string folderPart = options.noDirEdit ? folder / "in/" : "";
    written += folderPart + line + "\r\n";
    editedFile += folderPart + edited(line) + "\r\n";
    const std::string newName = nameBytes(edited(line)) + (options.notExtension ? std::string(extension(name)) : "");
    if (name == kGrows) continue;
    auto node = renamed.extract(name);
    node.key() = newName;
    renamed.insert(std::move(node));
    if (name == odd) {
      renamed.erase(odd + "/-inner");
      renamed[newName + "/-inner"] = "inner";
    }
  }
  EXPECT_EQ(folder.read("~tmp.txt"), written);
  folder.write("~tmp.txt", editedFile);
  ASSERT_EQ(LoadFromEditFile(workspace), 0);
  EXPECT_TRUE(ui.questions.empty());

  // Only the name grown past 255 bytes fails, and stays as it was.
  EXPECT_EQ(ExecuteRename(workspace), 1);
  for (int row = 1; row <= entries.entryCount(); ++row) {
    const bool grows = entries.cell(FILE_NAME, row) == kGrows;
    EXPECT_EQ(entries.cell(EDIT_STATE, row), grows ? "×変更失敗" : "  ○") << row;
  }
  EXPECT_EQ(present(), renamed);
  // LF, CR and byte 26 stand as code points in the undo files.
  const std::string journalled = folder.read("~tmp_old.txt");
  EXPECT_NE(journalled.find(folder / "in/x\xEE\xBC\x8Ay\r\n"), std::string::npos);
  EXPECT_NE(journalled.find(folder / "in/\xEE\xBC\x8D\xEE\xBC\x8A\r\n"), std::string::npos);
  EXPECT_NE(journalled.find(folder / "in/\xEE\xBC\x9A\xEE\xBC\x9A\r\n"), std::string::npos);

  LoadUndoFiles(workspace);
  EXPECT_EQ(entries.entryCount(), static_cast<int>(names.size()));
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(present(), original);
}

INSTANTIATE_TEST_SUITE_P(Options, HostileNamesTest,
                         ::testing::Values(Options{"NamesOnly", false, false},
                                           Options{"WholePaths", true, false},
                                           Options{"WithoutExtensions", false, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A name holding a code point that the edit file uses for a single byte is refused before
// the file is touched: the edit file written before stays as it was.
TEST(HostileNamesRefusedTest, NamesHoldingTheEditFilesByteCodePoints) {
  TempFolder folder;
  EntryList entries;
  RecordingUserInterface ui;
  RealFileSystem fs;
  Workspace workspace{entries, ui, fs, folder.path()};
  folder.write("~tmp.txt", "earlier\r\n");
  for (const std::string name : {"a\xEE\xBC\x8A" "b", "\xEE\xBC\x80", "\xEE\xBF\xBF\n"}) {
    SCOPED_TRACE(testing::PrintToString(name));
    folder.write(name, "kept");
    LoadEntries(workspace, {folder / "plain", folder / name}, LoadSource::Drop);
    ASSERT_EQ(entries.cell(FILE_NAME, 2), name);
    try {
      WriteEditFile(workspace, LoadSource::Drop);
      ADD_FAILURE() << "written";
    } catch (const Error& error) {
      EXPECT_TRUE(std::string(error.what()).ends_with("( 2 行目 )")) << error.what();
    }
    EXPECT_EQ(folder.read("~tmp.txt"), "earlier\r\n");
    EXPECT_EQ(folder.read(name), "kept");
  }
}

}  // namespace
}  // namespace tavisto
