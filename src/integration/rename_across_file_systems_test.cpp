// A rename run whose moves go from one file system to another: the file is copied and its
// source removed, and a target that exists is still never replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/entry_list.h"
#include "core/rename_run.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"
#include "testing/entry_cells.h"
#include "testing/recording_user_interface.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

// /dev/shm and the test folder are two file systems on most machines.
TEST(RenameAcrossFileSystemsTest, AMoveAcrossFileSystems) {
  TempFolder folder;
  folder.makeFolder("files");
  const std::string files = folder / "files/";
  // The random number keeps runs at the same time apart. An existing folder makes create_directory
  // return false too, so the test skips rather than use a folder it did not make.
  const std::string shm = "/dev/shm/tavisto-run-test-" + std::to_string(std::random_device()()) + "/";
  std::error_code error;
  if (!std::filesystem::create_directory(shm, error)) GTEST_SKIP() << "no writable /dev/shm";
  // The shared-memory folder lies outside TempFolder, so this guard removes it however the test
  // ends, including the early return of the skip below.
  struct Cleanup {
    std::string path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{shm};
  std::ofstream(shm + "probe") << "p";
  // A hard link cannot span file systems, so the error it gives tells whether there are two. Only
  // cross_device_link lets the test go on; success or another error skips it, since a plain rename
  // might then do the move.
  std::filesystem::create_hard_link(shm + "probe", files + "probe", error);
  if (error != std::errc::cross_device_link) GTEST_SKIP() << "/dev/shm and the test folder are one file system";
  std::filesystem::remove(shm + "probe");

  EntryList entries;
  RecordingUserInterface ui;
  RealFileSystem fs;
  Workspace workspace{entries, ui, fs, folder.path()};
  ui.setOption(Option::ConfigNoDirEdit, true);
  std::ofstream(shm + "a", std::ios::binary) << "across";
  std::ofstream(shm + "b", std::ios::binary) << "blocked";
  folder.write("files/taken", "keep");
  // Entries start at row 1, so two of them need three rows.
  entries.setRowCount(3);
  const std::vector<std::vector<std::string>> rows = {{shm, "a", files, "a"}, {shm, "b", files, "taken"}};
  for (int r = 1; r <= 2; ++r) {
    const std::vector<std::string>& row = rows[static_cast<std::size_t>(r - 1)];
    entries.setCell(DIR_PATH, r, row[0]);
    entries.setCell(FILE_NAME, r, row[1]);
    entries.setCell(DIR_PATH_AFTER, r, row[2]);
    entries.setCell(FILE_NAME_AFTER, r, row[3]);
  }
  // The result counts the failed moves: "a" crosses over, while "b" fails because "taken" exists.
  EXPECT_EQ(ExecuteRename(workspace), 1);
  EXPECT_EQ(columnCells(entries, EDIT_STATE), (std::vector<std::string>{"  ○", "×変更失敗"}));
  EXPECT_EQ(folder.read("files/a"), "across");
  EXPECT_EQ(folder.read("files/taken"), "keep");
  EXPECT_FALSE(std::filesystem::exists(shm + "a"));
  // The refused move must leave its source in place, since removing it would lose the only copy.
  EXPECT_TRUE(std::filesystem::exists(shm + "b"));
}

}  // namespace
}  // namespace tavisto
