/*
 * Checks how settings text turns into a Settings value and back, both in memory and through real
 * files in a temporary folder. The in-memory tests parse a string or compare the exact text
 * written. The file tests load, save and then look at the bytes left on disk, since a save must
 * keep foreign text, follow links and leave a refused file unchanged. Three fallback editor paths
 * are shared by the tests, so a history equal to them means that no usable path was stored.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "core/error.h"
#include "settings/ini_file.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

using Paths = std::vector<std::string>;

const Paths kDefaults = {"first --standalone", "second", "third -e vi"};

// Parses the text in memory and saves nothing, so the path serves only to build the IniFile.
Settings readText(std::string_view text) {
  return readSettings(IniFile::fromText("/nowhere/t.ini", text), kDefaults);
}

// Gives the whole text after a write, not just the two rewritten sections. Pass the file's earlier
// content as before to see what a write does to text already there.
std::string writtenText(const Settings& settings, std::string_view before = "") {
  IniFile file = IniFile::fromText("/nowhere/t.ini", before);
  writeSettings(file, settings);
  return file.text();
}

// The values are spelled out rather than taken from a fresh Settings, so that a default changed by
// accident in the header fails here. The last array is all false: no width may count as stored.
void expectDefaults(const Settings& s) {
  EXPECT_EQ(s.historyCapacity, 10);
  EXPECT_EQ(s.editorHistory, kDefaults);
  for (bool option : s.options) EXPECT_FALSE(option);
  EXPECT_EQ(s.windowState, 0);
  EXPECT_EQ(s.left, 100);
  EXPECT_EQ(s.top, 100);
  EXPECT_EQ(s.width, 544);
  EXPECT_EQ(s.height, 399);
  EXPECT_EQ(s.columnWidths, (std::array<int, 6>{30, 100, 100, 100, 100, 100}));
  EXPECT_EQ(s.columnWidthStored, (std::array<bool, 6>{}));
  EXPECT_EQ(s.splitterTop, 250);
}

TEST(SettingsTest, NoFileGivesEveryDefault) {
  TempFolder folder;
  expectDefaults(loadSettingsFile(folder / "tavisto.ini", kDefaults));
  expectDefaults(readText(""));
}

// One exact string fixes key names, order, blank line and line ends together. The capacity is 2
// but three paths are written, because a write does not cut the history. The second path has
// quotes of its own and gets another pair around them, which is how a read can return it with its
// own pair intact.
TEST(SettingsTest, WritesEveryKeyInItsOrder) {
  Settings s;
  s.historyCapacity = 2;
  s.editorHistory = {"gedit --standalone", "\"/opt/my editor/ed\"", "vi"};
  s.options[static_cast<std::size_t>(Option::ConfigNoDirEdit)] = true;
  s.options[static_cast<std::size_t>(Option::ConfigConfilmRunQuitError)] = true;
  s.options[static_cast<std::size_t>(Option::OrderSafeRename)] = true;
  s.windowState = 1;
  s.left = -8;
  s.top = 20;
  s.width = 800;
  s.height = 600;
  s.columnWidths = {31, 101, 102, 103, 104, 105};
  s.splitterTop = 300;
  EXPECT_EQ(writtenText(s),
            "[BasicSetting]\r\n"
            "Editor_ItemCount=2\r\n"
            "EditorPath_Item0=\"gedit --standalone\"\r\n"
            "EditorPath_Item1=\"\"/opt/my editor/ed\"\"\r\n"
            "EditorPath_Item2=\"vi\"\r\n"
            "NoDirEdit=1\r\n"
            "AfterQuitJustChange=0\r\n"
            "ExRunQuit=0\r\n"
            "QuitEditorQuit=0\r\n"
            "NotExtension=0\r\n"
            "InDirectory=0\r\n"
            "ConfilmNameEdit=0\r\n"
            "ConfilmRunQuitError=1\r\n"
            "OrderSafeRename=1\r\n"
            "\r\n"
            "[Form]\r\n"
            "WindowState=1\r\n"
            "Main_Left=-8\r\n"
            "Main_Top=20\r\n"
            "Main_Width=800\r\n"
            "Main_Height=600\r\n"
            "STG_ColWidths_ROW_COUNT=31\r\n"
            "STG_ColWidths_DIR_PATH=101\r\n"
            "STG_ColWidths_FILE_NAME=102\r\n"
            "STG_ColWidths_DIR_PATH_AFTER=103\r\n"
            "STG_ColWidths_FILE_NAME_AFTER=104\r\n"
            "STG_ColWidths_EDIT_STATE=105\r\n"
            "SPL_Main_Horizontal=300\r\n");
}

TEST(SettingsTest, WindowStateIsWrittenOnlyAsOneOrTwo) {
  for (int state : {0, 1, 2, 3, -1}) {
    SCOPED_TRACE(state);
    Settings s;
    s.windowState = state;
    std::string text = writtenText(s);
    bool written = state == 1 || state == 2;
    // The key must directly follow the section header: "[Form]" and its CR LF are 8 characters.
    // For the other states the key must be absent altogether.
    EXPECT_EQ(text.find("WindowState"), written ? text.find("[Form]\r\n") + 8 : std::string::npos);
    EXPECT_EQ(readText(text).windowState, written ? state : 0);
  }
}

TEST(SettingsTest, EveryValueComesBack) {
  Settings s;
  s.historyCapacity = 4;
  s.editorHistory = {"a", " b ", "\"c d\"", "e", "f"};
  s.windowState = 2;
  // The lowest int is written as a difference because 2147483648 does not fit in an int. With the
  // highest int on the next line it covers both ends of the range.
  s.left = -2147483647 - 1;
  s.top = 2147483647;
  s.width = 1;
  s.height = 0;
  s.columnWidths = {0, 1, 2, 3, 4, 5};
  s.splitterTop = -3;
  // One option at a time is on, so two options that shared or swapped their keys would show up.
  // With all of them on, such a mix-up would go unseen.
  for (std::size_t i = 0; i < s.options.size(); ++i) {
    SCOPED_TRACE(i);
    s.options = {};
    s.options[i] = true;
    Settings back = readText(writtenText(s));
    EXPECT_EQ(back.options, s.options);
    EXPECT_EQ(back.historyCapacity, 4);
    // Only the items below the capacity are read back.
    EXPECT_EQ(back.editorHistory, (Paths{"a", " b ", "\"c d\"", "e"}));
    EXPECT_EQ(back.windowState, 2);
    EXPECT_EQ(back.left, s.left);
    EXPECT_EQ(back.top, s.top);
    EXPECT_EQ(back.width, 1);
    EXPECT_EQ(back.height, 0);
    EXPECT_EQ(back.columnWidths, s.columnWidths);
    EXPECT_EQ(back.splitterTop, -3);
  }
}

struct CapacityCase {
  const char* stored;
  int capacity;
};

// Text that is no number reads as 0 and so ends at 10 like the negative one, while "$2" and a
// number between blanks are accepted. The write then stores the corrected capacity, not the text
// that was read.
TEST(SettingsTest, CapacityOfZeroOrBelowOrNoNumberIsTen) {
  const CapacityCase cases[] = {{"0", 10}, {"-5", 10}, {"ten", 10}, {"", 10}, {"$2", 2}, {" 3 ", 3}};
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE(c.stored);
    Settings s = readText(std::string("[BasicSetting]\nEditor_ItemCount=") + c.stored + "\n");
    EXPECT_EQ(s.historyCapacity, c.capacity);
    // The line ends on both sides are part of the search, so that a capacity of 2 cannot match a
    // line holding 20.
    EXPECT_NE(writtenText(s).find("\nEditor_ItemCount=" + std::to_string(c.capacity) + "\r\n"),
              std::string::npos);
  }
}

// The capacity limits only what is read from the file. The three defaults survive the first load
// and are all saved as items 0 to 2; the second load finds stored paths, takes those at places 0
// and 1, and no longer falls back.
TEST(SettingsTest, SmallCapacityStillGetsThreeDefaults) {
  TempFolder folder;
  const std::string path = folder / "tavisto.ini";
  folder.write("tavisto.ini", "[BasicSetting]\nEditor_ItemCount=2\n");
  Settings s = loadSettingsFile(path, kDefaults);
  EXPECT_EQ(s.historyCapacity, 2);
  EXPECT_EQ(s.editorHistory, kDefaults);
  saveSettingsFile(path, s);
  std::string text = folder.read("tavisto.ini");
  EXPECT_NE(text.find("EditorPath_Item2=\"third -e vi\"\r\n"), std::string::npos);
  EXPECT_EQ(loadSettingsFile(path, kDefaults).editorHistory, (Paths{kDefaults[0], kDefaults[1]}));
}

struct HistoryCase {
  const char* name;
  // Placed right after the section header. Unless it holds Editor_ItemCount itself, the capacity
  // is 10.
  std::string basic;  // the lines of BasicSetting
  Paths history;
};

TEST(SettingsTest, ReadsTheHistoryBelowTheCapacity) {
  // In the huge case place 2147483646 is just below the capacity and 2147483647 is not. The row of
  // twenty nines is dropped at its tenth digit, where the place first reaches the capacity, so the
  // sum cannot overflow.
  const HistoryCase cases[] = {
      {"missing item closes up", "EditorPath_Item0=\"a\"\nEditorPath_Item2=\"c\"\n", {"a", "c"}},
      {"empty items close up", "EditorPath_Item0=\nEditorPath_Item1=\"\"\nEditorPath_Item2=c\n", {"c"}},
      {"order by place, not by line", "EditorPath_Item1=b\nEditorPath_Item0=a\n", {"a", "b"}},
      {"other case and blanks", "  editorpath_ITEM0  =  \"a b\"  \n", {"a b"}},
      {"a quoted path keeps its own quotes", "EditorPath_Item0=\"\"/x y/ed\"\"\n", {"\"/x y/ed\""}},
      {"first of two equal keys", "EditorPath_Item0=a\neditorpath_item0=b\n", {"a"}},
      {"no leading zeros", "EditorPath_Item01=a\nEditorPath_Item+1=b\nEditorPath_Item=c\n", kDefaults},
      {"not at or beyond the capacity", "Editor_ItemCount=2\nEditorPath_Item2=c\nEditorPath_Item1=b\n",
       {"b"}},
      {"a huge capacity reads what is stored",
       "Editor_ItemCount=2147483647\nEditorPath_Item2147483646=z\nEditorPath_Item7=h\n"
       "EditorPath_Item2147483647=never\nEditorPath_Item99999999999999999999=never\n",
       {"h", "z"}},
      {"none stored", "Editor_ItemCount=1\n", kDefaults},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readText("[BasicSetting]\n" + c.basic).editorHistory, c.history);
  }
}

// Any number but 0 switches an option on, also 2, -1, "$1" and a quoted 1. Words such as true and
// on are not numbers, so the default, off, applies; the last option has no line at all and stays
// off too.
TEST(SettingsTest, OptionsAreNumbers) {
  Settings s = readText("[basicsetting]\n NoDirEdit = 2\nAfterQuitJustChange=true\nExRunQuit=-1\n"
                        "QuitEditorQuit=0\nNotExtension=$1\nInDirectory=on\nConfilmNameEdit=\"1\"\n");
  auto on = [&](Option option) { return s.options[static_cast<std::size_t>(option)]; };
  EXPECT_TRUE(on(Option::ConfigNoDirEdit));
  EXPECT_FALSE(on(Option::ConfigAfterQuitJustChange));
  EXPECT_TRUE(on(Option::ConfigExRunQuit));
  EXPECT_FALSE(on(Option::ConfigQuitEditorQuit));
  EXPECT_TRUE(on(Option::ConfigNotExtension));
  EXPECT_FALSE(on(Option::ConfigInDirectory));
  EXPECT_TRUE(on(Option::ConfigConfilmNameEdit));
  EXPECT_FALSE(on(Option::ConfigConfilmRunQuitError));
}

TEST(SettingsTest, ReadsFormKeysInAnyCaseWithBlanks) {
  Settings s = readText("[ FORM ]\n main_left = 5\nMAIN_TOP=x10\nstg_colwidths_edit_state =\"7\"\n");
  EXPECT_EQ(s.left, 5);
  // "x10" is read as hexadecimal, hence 16.
  EXPECT_EQ(s.top, 16);
  EXPECT_EQ(s.columnWidths[5], 7);
  // Only the last column has a line. Its flag tells a stored width from a default one, which the
  // width alone could not.
  EXPECT_EQ(s.columnWidthStored, (std::array<bool, 6>{false, false, false, false, false, true}));
  EXPECT_EQ(s.width, 544);
}

TEST(SettingsTest, ASaveRewritesBothSectionsAndKeepsTheRest) {
  TempFolder folder;
  const std::string path = folder / "tavisto.ini";
  folder.write("tavisto.ini",
               "; written by hand\n"
               "[BasicSetting]\r\nEditor_ItemCount=3\r\nMyOwnKey=1\r\nEditorPath_Item0=\"x\"\r\n"
               "[Other]\r\nkeep=me\r\n\r\n"
               "[Form]\r\nMain_Left=1\r\nStray=2\r\n");
  Settings s = loadSettingsFile(path, kDefaults);
  EXPECT_EQ(s.editorHistory, Paths{"x"});
  saveSettingsFile(path, s);
  std::string text = folder.read("tavisto.ini");
  EXPECT_EQ(text.find("MyOwnKey"), std::string::npos);
  EXPECT_EQ(text.find("Stray"), std::string::npos);
  // The lines kept keep their own line ends; the lines written end in CR LF.
  EXPECT_EQ(text.rfind("; written by hand\n[Other]\r\nkeep=me\r\n\r\n[BasicSetting]\r\nEditor_ItemCount=3\r\n", 0), 0u);
  EXPECT_LT(text.find("[BasicSetting]"), text.find("[Form]"));
  // Writing onto the kept text without its blank line gives the same result, so a blank line is
  // put before a new section only where none stands. Repeated saves therefore do not pile them up.
  EXPECT_EQ(text, writtenText(s, "; written by hand\n[Other]\r\nkeep=me\r\n"));
}

TEST(SettingsTest, APathWithALineBreakIsNotStored) {
  Settings s;
  // Written as it is, the second path would put an Editor_ItemCount line of its own into the
  // section. The third shows that a lone CR is enough to drop a path.
  s.editorHistory = {"a", "b\nEditor_ItemCount=1", "c\r"};
  s.historyCapacity = 5;
  std::string text = writtenText(s);
  EXPECT_EQ(readText(text).editorHistory, Paths{"a"});
  EXPECT_EQ(readText(text).historyCapacity, 5);
}

// The message must name the path as the caller gave it. An exception of another type is not caught
// here and fails the test.
void expectSaveRefused(const std::string& path) {
  try {
    saveSettingsFile(path, Settings{});
    ADD_FAILURE() << "saved to " << path;
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
  }
}

// Tests run as root, which permission bits do not stop: each of these fails for root too.
TEST(SettingsTest, AnUnwritableFileGivesTheErrorAndStaysAsItWas) {
  TempFolder folder;
  folder.write("plain", "x");
  // First a folder that does not exist, then a plain file used as a folder. A save must not create
  // the missing folder.
  expectSaveRefused(folder / "missing/tavisto.ini");
  expectSaveRefused(folder / "plain/tavisto.ini");
  EXPECT_FALSE(folder.exists("missing"));

  const std::string old = "[BasicSetting]\nEditor_ItemCount=3\n";
  folder.write("tavisto.ini", old);
  ::chmod((folder / "tavisto.ini").c_str(), 0444);
  // Root could write to a read-only file, so this refusal has to come from the save itself.
  expectSaveRefused(folder / "tavisto.ini");
  EXPECT_EQ(folder.read("tavisto.ini"), old);

  // Too big to be read whole: replacing it would lose what could not be read.
  folder.write("huge.ini", "");
  std::filesystem::resize_file(folder / "huge.ini", 100 << 20);
  expectDefaults(loadSettingsFile(folder / "huge.ini", kDefaults));
  expectSaveRefused(folder / "huge.ini");
  EXPECT_EQ(std::filesystem::file_size(folder / "huge.ini"), 100u << 20);

  folder.makeFolder("folder.ini");
  expectDefaults(loadSettingsFile(folder / "folder.ini", kDefaults));
  expectSaveRefused(folder / "folder.ini");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "folder.ini"));
}

TEST(SettingsTest, ALinkedSettingsFileStaysLinked) {
  TempFolder folder;
  folder.makeFolder("dotfiles");
  folder.write("dotfiles/tavisto.ini", "[Mine]\na=1\n");
  // The link's target is relative, so it is resolved from the folder that holds the link. The save
  // must reach the file behind it and not put a plain file in the link's place.
  ASSERT_EQ(::symlink("dotfiles/tavisto.ini", (folder / "tavisto.ini").c_str()), 0);
  Settings s;
  s.left = 42;
  saveSettingsFile(folder / "tavisto.ini", s);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "tavisto.ini"));
  EXPECT_EQ(loadSettingsFile(folder / "dotfiles/tavisto.ini", kDefaults).left, 42);
  EXPECT_EQ(folder.read("dotfiles/tavisto.ini").rfind("[Mine]\na=1\n", 0), 0u);
}

TEST(SettingsTest, GarbageReadsAsDefaults) {
  TempFolder folder;
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string bytes(10 << 20, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  folder.write("random.ini", bytes);
  expectDefaults(loadSettingsFile(folder / "random.ini", kDefaults));

  // What can be read is read, however much cannot.
  folder.write("big.ini", bytes + "\n[Form]\nMain_Left=7\n");
  Settings big = loadSettingsFile(folder / "big.ini", kDefaults);
  EXPECT_EQ(big.left, 7);
  EXPECT_EQ(big.top, 100);
  EXPECT_EQ(big.editorHistory, kDefaults);

  // A save keeps every byte it does not understand.
  saveSettingsFile(folder / "big.ini", big);
  EXPECT_EQ(loadSettingsFile(folder / "big.ini", kDefaults).left, 7);
  // The old Form section is taken out before the new ones are added, so BasicSetting directly
  // follows the random bytes and their line break.
  EXPECT_EQ(folder.read("big.ini").rfind(bytes + "\n[BasicSetting]\r\n", 0), 0u);
}

TEST(SettingsTest, Truncate) {
  Settings s;
  s.historyCapacity = 3;
  s.editorHistory = {"\"/opt/an editor/ed\" -x", "vi"};
  s.options.fill(true);
  s.windowState = 1;
  s.left = 12345;
  s.columnWidths = {1, 2, 3, 4, 5, 6};
  s.splitterTop = 77;
  const std::string text = writtenText(s);
  Settings whole = readText(text);
  EXPECT_EQ(whole.editorHistory, s.editorHistory);
  EXPECT_EQ(whole.options, s.options);
  EXPECT_EQ(whole.splitterTop, 77);
  // Cuts the text at each length, as a file that was only partly written would be. A cut right
  // after "Editor_ItemCount=" leaves no number and gives 10; one before the first path brings in
  // the three defaults, hence the limit of 3 although only two paths were written. A cut inside
  // WindowState must give 0 or the full 1.
  for (std::size_t size = 0; size < text.size(); ++size) {
    Settings part = readText(text.substr(0, size));
    ASSERT_GT(part.historyCapacity, 0) << size;
    ASSERT_FALSE(part.editorHistory.empty()) << size;
    ASSERT_LE(part.editorHistory.size(), 3u) << size;
    ASSERT_TRUE(part.windowState == 0 || part.windowState == 1) << size;
  }
}

}  // namespace
}  // namespace tavisto
