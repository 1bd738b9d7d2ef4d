// Settings files that are no plain settings file: whatever lies at the settings path, a load
// gives the defaults for what it cannot read, and a save either replaces the file whole or
// leaves it as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kDefaults = {"first", "second", "third"};

bool isDefault(const Settings& s) {
  const Settings defaults;
  return s.historyCapacity == 10 && s.editorHistory == kDefaults && s.options == defaults.options &&
         s.windowState == 0 && s.left == 100 && s.top == 100 && s.width == 544 && s.height == 399 &&
         s.columnWidths == defaults.columnWidths && s.splitterTop == 250;
}

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string saveError(const std::string& path, const Settings& settings = Settings{}) {
  try {
    saveSettingsFile(path, settings);
  } catch (const Error& error) {
    return error.what();
  }
  return "saved";
}

struct OddFile {
  const char* name;
  std::function<void(const TempFolder&)> make;  // puts something at "tavisto.ini"
  std::function<bool(const TempFolder&)> intact;
};

TEST(SettingsHostileTest, WhatIsNoPlainFileReadsAsDefaultsAndIsLeftAlone) {
  const std::string line(40, 'x');
  const OddFile cases[] = {
      {"link to a folder",
       [](const TempFolder& f) {
         f.makeFolder("dir");
         fs::create_directory_symlink("dir", f / "tavisto.ini");
       },
       [](const TempFolder& f) { return fs::is_symlink(f / "tavisto.ini") && fs::is_empty(f / "dir"); }},
      {"link to itself",
       [](const TempFolder& f) { fs::create_symlink("tavisto.ini", f / "tavisto.ini"); },
       [](const TempFolder& f) { return fs::read_symlink(f / "tavisto.ini") == "tavisto.ini"; }},
      {"fifo without a writer",
       [](const TempFolder& f) { ASSERT_EQ(::mkfifo((f / "tavisto.ini").c_str(), 0600), 0); },
       [](const TempFolder& f) { return fs::is_fifo(f / "tavisto.ini"); }},
      // Millions of short lines would take many times their size held line by line.
      {"10 MB of blank lines",
       [](const TempFolder& f) { f.write("tavisto.ini", std::string(10 << 20, '\n')); },
       [](const TempFolder& f) { return fs::file_size(f / "tavisto.ini") == 10u << 20; }},
      {"10 MB of section headers",
       [](const TempFolder& f) {
         std::string text;
         while (text.size() < 10u << 20) text += "[a]\r\n";
         f.write("tavisto.ini", text + "[Form]\r\nMain_Left=7\r\n");
       },
       [](const TempFolder& f) { return f.read("tavisto.ini").ends_with("[a]\r\n[Form]\r\nMain_Left=7\r\n"); }},
  };
  for (const OddFile& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.make(folder);
    const auto names = namesIn(folder.path());
    // A reader that blocked on the fifo would never return.
    EXPECT_TRUE(isDefault(loadSettingsFile(folder / "tavisto.ini", kDefaults)));
    EXPECT_EQ(saveError(folder / "tavisto.ini"), folder / "tavisto.ini" + " に書き込めません");
    EXPECT_TRUE(c.intact(folder));
    EXPECT_EQ(namesIn(folder.path()), names);
  }
}

TEST(SettingsHostileTest, ALinkToNothingIsFollowedToTheFileItNames) {
  TempFolder folder;
  folder.makeFolder("real");
  fs::create_symlink("real/tavisto.ini", folder / "tavisto.ini");
  EXPECT_TRUE(isDefault(loadSettingsFile(folder / "tavisto.ini", kDefaults)));
  Settings s;
  s.left = 3;
  EXPECT_EQ(saveError(folder / "tavisto.ini", s), "saved");
  EXPECT_TRUE(fs::is_symlink(folder / "tavisto.ini"));
  EXPECT_EQ(loadSettingsFile(folder / "real/tavisto.ini", kDefaults).left, 3);
}

TEST(SettingsHostileTest, AFileJustWithinTheLineLimitIsRead) {
  TempFolder folder;
  folder.write("tavisto.ini", std::string(IniFile::kLineLimit - 3, '\n') + "[Form]\nMain_Left=7\n");
  EXPECT_EQ(loadSettingsFile(folder / "tavisto.ini", kDefaults).left, 7);
  folder.write("tavisto.ini", std::string(IniFile::kLineLimit - 1, '\n') + "[Form]\nMain_Left=7\n");
  EXPECT_EQ(loadSettingsFile(folder / "tavisto.ini", kDefaults).left, 100);
}

// A disk that fills up half way through the save (a file size limit stands in for it, also
// for root): the old file stays whole and nothing else is left behind.
TEST(SettingsHostileTest, ASaveThatFailsHalfWayLeavesTheOldFileWhole) {
  TempFolder folder;
  const std::string old = "[BasicSetting]\nEditor_ItemCount=4\n[Mine]\nkeep=1\n";
  folder.write("tavisto.ini", old);
  Settings s;
  s.editorHistory = {std::string(1500, 'e'), std::string(1500, 'f')};

  std::string error;
  {
    FileSizeLimit limit(1000);
    error = saveError(folder / "tavisto.ini", s);
  }

  EXPECT_EQ(error, folder / "tavisto.ini" + " に書き込めません");
  EXPECT_EQ(folder.read("tavisto.ini"), old);
  EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"tavisto.ini"});
  EXPECT_EQ(saveError(folder / "tavisto.ini", s), "saved");
  EXPECT_EQ(loadSettingsFile(folder / "tavisto.ini", kDefaults).editorHistory, s.editorHistory);
}

}  // namespace
}  // namespace tavisto
