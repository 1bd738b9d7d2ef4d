// ExecuteRename over 10,000 and 100,000 changed files in one folder, beside a bare loop of
// renameat2 plus two writes (the two journal lines) per file over the same files.
// Run: build/rename_run_bench [--benchmark_filter=...]
// The folders are made under $TMPDIR (default /tmp) and removed afterwards. Each iteration
// renames every file; the next one renames them back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/numbered_name.h"
#include "bench/quiet_user_interface.h"
#include "core/entry_list.h"
#include "core/rename_run.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"

namespace {

using tavisto::numberedName;

// A folder of count files, named "file_…" or, after an odd number of runs, "renamed_…".
struct Files {
  // The files of one count together with the state they are in. The benchmarks share this through
  // filesFor, so one may begin with the names that another left behind.
  std::string folder;
  std::string journalFolder;  // where the undo files go
  int count = 0;
  // Has to match the names on disk: a benchmark that moves the files to the other stem flips it
  // after the run, and the next run picks its direction from it.
  bool renamed = false;

  // The stem the files have now; to() gives the one they would get next.
  const char* from() const { return renamed ? "renamed" : "file"; }
  const char* to() const { return renamed ? "file" : "renamed"; }
};

// Prepares a count's files on the first call only; a count of 0 marks a fresh map entry.
// References into a std::map stay valid when others are added, so callers may keep the result.
Files& filesFor(int count) {
  static std::map<int, Files> all;
  Files& files = all[count];
  if (files.count == 0) {
    const char* tmp = std::getenv("TMPDIR");
    files.folder = std::string(tmp ? tmp : "/tmp") + "/tavisto-bench-rename-" + std::to_string(::getpid()) +
                   "-" + std::to_string(count) + "/";
    // Drops the trailing slash before adding the suffix, so that a folder ending in "-10000/" gets
    // a journal folder ending in "-10000-journal/". It lies beside the renamed files and not among
    // them.
    files.journalFolder = files.folder.substr(0, files.folder.size() - 1) + "-journal/";
    std::filesystem::create_directories(files.folder);
    std::filesystem::create_directories(files.journalFolder);
    for (int i = 0; i < count; ++i) {
      ::close(::open((files.folder + numberedName("file", i)).c_str(), O_CREAT | O_WRONLY, 0644));
    }
    files.count = count;
    // Runs once for all counts. The map was constructed before the handler is registered, so it
    // still exists when the handler walks it at exit.
    static bool cleanup = (std::atexit([] {
                             for (const auto& [fileCount, made] : all) {
                               std::filesystem::remove_all(made.folder);
                               std::filesystem::remove_all(made.journalFolder);
                             }
                           }),
                           true);
    (void)cleanup;
  }
  return files;
}

void BM_BareRenameAndTwoWrites(benchmark::State& state) {
  Files& files = filesFor(static_cast<int>(state.range(0)));
  // Index 0 holds the paths for file to renamed, index 1 those for the way back. Building them all
  // ahead keeps the making of names out of the measured loop.
  std::vector<std::string> olds[2], news[2];
  for (int direction = 0; direction < 2; ++direction) {
    const char* from = direction == 0 ? "file" : "renamed";
    const char* to = direction == 0 ? "renamed" : "file";
    for (int i = 0; i < files.count; ++i) {
      olds[direction].push_back(files.folder + numberedName(from, i));
      news[direction].push_back(files.folder + numberedName(to, i));
    }
  }
  const std::string oldJournal = files.journalFolder + "bare_old.txt";
  const std::string newJournal = files.journalFolder + "bare_new.txt";
  for (auto _ : state) {
    const int direction = files.renamed ? 1 : 0;
    // O_TRUNC starts each iteration with empty journals, so they do not grow from run to run.
    int oldFd = ::open(oldJournal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int newFd = ::open(newJournal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    std::string line;
    for (int i = 0; i < files.count; ++i) {
      const std::string& from = olds[direction][static_cast<std::size_t>(i)];
      const std::string& to = news[direction][static_cast<std::size_t>(i)];
      // RENAME_NOREPLACE makes the call fail when the new name exists, so no file can be
      // overwritten.
      if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        state.SkipWithError("rename failed");
        break;
      }
      // Path and line break are joined first, so that each journal line takes a single write.
      line.assign(from).append("\r\n");
      benchmark::DoNotOptimize(::write(oldFd, line.data(), line.size()));
      line.assign(to).append("\r\n");
      benchmark::DoNotOptimize(::write(newFd, line.data(), line.size()));
    }
    ::close(oldFd);
    ::close(newFd);
    files.renamed = !files.renamed;
  }
  state.counters["files"] = files.count;
}
BENCHMARK(BM_BareRenameAndTwoWrites)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ExecuteRename(benchmark::State& state) {
  // The files may already be under their second name here, left so by an earlier benchmark. That
  // is why both lists are built and the choice is made per iteration.
  Files& files = filesFor(static_cast<int>(state.range(0)));
  // Two lists, one for each direction; each run flips the files between them.
  std::unique_ptr<tavisto::EntryList> lists[2];
  for (int direction = 0; direction < 2; ++direction) {
    lists[direction] = std::make_unique<tavisto::EntryList>();
    tavisto::EntryList& entries = *lists[direction];
    entries.setRowCount(files.count + 1);
    const tavisto::CellText folder(files.folder);
    for (int r = 1; r <= files.count; ++r) {
      entries.setCell(tavisto::DIR_PATH, r, folder);
      entries.setCell(tavisto::FILE_NAME, r, numberedName(direction == 0 ? "file" : "renamed", r - 1));
      // The reverse of the old name's stem: list 0 takes file_000000.txt to renamed_000000.txt in
      // row 1, and list 1 takes it back.
      entries.setCell(tavisto::FILE_NAME_AFTER, r, numberedName(direction == 0 ? "renamed" : "file", r - 1));
    }
  }
  // The second argument turns the order-safe run on.
  tavisto::QuietUserInterface ui = state.range(1) != 0
                                       ? tavisto::QuietUserInterface{tavisto::Option::ConfigConfilmNameEdit,
                                                                     tavisto::Option::OrderSafeRename}
                                       : tavisto::QuietUserInterface{tavisto::Option::ConfigConfilmNameEdit};
  tavisto::RealFileSystem fs;
  const std::string programFolder = files.journalFolder;
  for (auto _ : state) {
    // Made anew for each run because the list changes with the direction. files.renamed picks the
    // one whose old names are on disk now.
    tavisto::Workspace workspace{*lists[files.renamed ? 1 : 0], ui, fs, programFolder};
    // Anything but 0 counts as a failure and ends the benchmark, since the files would then fit
    // neither list.
    if (tavisto::ExecuteRename(workspace) != 0) {
      state.SkipWithError("a rename failed");
      break;
    }
    // Reached only after a complete run, so the flag keeps matching the disk.
    files.renamed = !files.renamed;
  }
  state.counters["files"] = files.count;
}
BENCHMARK(BM_ExecuteRename)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// The order-safe run of count files in count / 2 swaps (file_0 with file_1, …): three moves a
// pair. Each run swaps them back.
void BM_OrderSafeSwaps(benchmark::State& state) {
  // Uses whichever stem the files have now and leaves it unchanged: a swap only exchanges names
  // within the set. So files.renamed is not flipped, and one list serves all iterations.
  Files& files = filesFor(static_cast<int>(state.range(0)));
  tavisto::EntryList entries;
  entries.setRowCount(files.count + 1);
  const tavisto::CellText folder(files.folder);
  for (int r = 1; r <= files.count; ++r) {
    entries.setCell(tavisto::DIR_PATH, r, folder);
    entries.setCell(tavisto::FILE_NAME, r, numberedName(files.from(), r - 1));
    // Flipping the lowest bit pairs the numbers: row 1 gives 0 ^ 1 = 1, row 2 gives 1 ^ 1 = 0, row
    // 3 gives 2 ^ 1 = 3. The count has to be even, or the last file would have no partner.
    entries.setCell(tavisto::FILE_NAME_AFTER, r, numberedName(files.from(), (r - 1) ^ 1));
  }
  // In a swap each new name is still taken by the partner, so the moves cannot simply be made one
  // after the other; the order-safe option is needed here.
  tavisto::QuietUserInterface ui{tavisto::Option::ConfigConfilmNameEdit, tavisto::Option::OrderSafeRename};
  tavisto::RealFileSystem fs;
  for (auto _ : state) {
    tavisto::Workspace workspace{entries, ui, fs, files.journalFolder};
    if (tavisto::ExecuteRename(workspace) != 0) {
      state.SkipWithError("a rename failed");
      break;
    }
  }
  state.counters["files"] = files.count;
}
// Both counts are even, as the pairing requires, and the same as in the benchmarks above, so the
// prepared files are used again.
BENCHMARK(BM_OrderSafeSwaps)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
