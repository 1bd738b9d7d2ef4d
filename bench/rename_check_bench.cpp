// The check before a rename run over 10,000 and 100,000 changed files in one folder: the part
// from the list alone, and the whole check with the disk looked at, beside a bare loop of the
// two fstatat calls per row (old and new name) that the disk part makes.
// Run: build/rename_check_bench [--benchmark_filter=...]
// The folder is made under $TMPDIR (default /tmp) and removed afterwards.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/numbered_name.h"
#include "bench/quiet_user_interface.h"
#include "core/entry_list.h"
#include "core/rename_check.h"
#include "core/rename_plan.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"

namespace {

using tavisto::numberedName;

// A folder of count files "file_…", listed with the new names "renamed_…".
struct Listed {
  // Members are initialized in this order, and workspace is built from entries, ui and fs, so it
  // has to stay last.
  std::string folder;
  tavisto::EntryList entries;
  tavisto::QuietUserInterface ui;
  tavisto::RealFileSystem fs;
  tavisto::Workspace workspace{entries, ui, fs, "/nonexistent-program-folder/"};
};

// Makes the folder and the list on the first call for a count and returns the same ones
// afterwards. The benchmarks can share them because checking renames nothing. A null pointer in
// the map marks a count not yet prepared.
Listed& listedFor(int count) {
  static std::map<int, std::unique_ptr<Listed>> all;
  std::unique_ptr<Listed>& listed = all[count];
  if (listed == nullptr) {
    listed = std::make_unique<Listed>();
    const char* tmp = std::getenv("TMPDIR");
    listed->folder = std::string(tmp ? tmp : "/tmp") + "/tavisto-bench-check-" + std::to_string(::getpid()) + "-" +
                     std::to_string(count) + "/";
    std::filesystem::create_directories(listed->folder);
    listed->entries.setRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
      const std::string name = numberedName("file", i);
      ::close(::open((listed->folder + name).c_str(), O_CREAT | O_WRONLY, 0644));
      // File numbers start at 0 and rows at 1, so file_000000.txt is in row 1.
      listed->entries.setCell(tavisto::DIR_PATH, i + 1, listed->folder);
      listed->entries.setCell(tavisto::FILE_NAME, i + 1, name);
      listed->entries.setCell(tavisto::DIR_PATH_AFTER, i + 1, listed->folder);
      listed->entries.setCell(tavisto::FILE_NAME_AFTER, i + 1, numberedName("renamed", i));
    }
    // Being static, this registers the handler once, however many counts are prepared, and the
    // handler then removes the folder of each. The map was constructed before this registration,
    // so at exit the handler runs before the map is destroyed.
    static bool cleanup = (std::atexit([] {
                             for (const auto& [fileCount, made] : all) std::filesystem::remove_all(made->folder);
                           }),
                           true);
    (void)cleanup;
  }
  return *listed;
}

// Plan and check are built afresh in each iteration, so both are in the measured time. No path
// probe is opened here.
void BM_CheckFromTheList(benchmark::State& state) {
  Listed& listed = listedFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const tavisto::RenamePlan plan(listed.workspace);
    tavisto::RenameCheck check(plan);
    benchmark::DoNotOptimize(check.counts().moves);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CheckWithTheDisk(benchmark::State& state) {
  Listed& listed = listedFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const tavisto::RenamePlan plan(listed.workspace);
    tavisto::RenameCheck check(plan);
    const std::unique_ptr<tavisto::PathProbe> probe = listed.fs.openPathProbe();
    check.completeOnDisk(*probe);
    // No new name exists in the folder, so each row has to count as a move. Any other number means
    // that the time is for different work.
    if (check.counts().moves != state.range(0)) state.SkipWithError("every row should move");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BareTwoFstatatPerRow(benchmark::State& state) {
  Listed& listed = listedFor(static_cast<int>(state.range(0)));
  const int count = static_cast<int>(state.range(0));
  // Names are looked up relative to this descriptor, so the folder's own path is not walked again
  // for each call.
  const int dir = ::open(listed.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (auto _ : state) {
    int present = 0;
    // Declared outside the row loop so that their storage is reused from row to row.
    std::string from, to;
    for (int i = 1; i <= count; ++i) {
      from.assign(listed.entries.cell(tavisto::FILE_NAME, i));
      to.assign(listed.entries.cell(tavisto::FILE_NAME_AFTER, i));
      struct stat info;
      // Adds 1 when the name exists. Links are not followed, so a link would count by its own
      // presence and not by its target's.
      present += ::fstatat(dir, from.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
      present += ::fstatat(dir, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // With 10,000 rows, 20,000 calls are made and exactly 10,000 should succeed.
    if (present != count) state.SkipWithError("every old name, no new one, should be there");
  }
  ::close(dir);
  // Items are rows, not calls, so the rate compares directly with the two check benchmarks.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_CheckFromTheList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckWithTheDisk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTwoFstatatPerRow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
