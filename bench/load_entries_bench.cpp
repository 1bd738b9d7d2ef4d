// LoadEntries over a folder of 100,000 entries, beside a bare opendir/readdir loop over the
// same folder. Run: build/load_entries_bench [--benchmark_filter=...]
// The folder is made under $TMPDIR (default /tmp) and removed afterwards.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/quiet_user_interface.h"
#include "core/entry_list.h"
#include "core/load_entries.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"

namespace {

constexpr int kEntries = 100000;

const std::string& folder() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/tavisto-bench-load-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    for (int i = 0; i < kEntries; ++i) {
      std::string name = dir + "/file_" + std::to_string(i) + ".txt";
      ::close(::open(name.c_str(), O_CREAT | O_WRONLY, 0644));
    }
    std::atexit([] { std::filesystem::remove_all(folder()); });
    return dir;
  }();
  return path;
}

// Blocks in use, also those large enough to be mapped on their own (the row chunks).
std::size_t heapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

std::size_t nameBytes() {
  std::size_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder()))
    bytes += entry.path().filename().string().size();
  return bytes;
}

void BM_ReaddirLoop(benchmark::State& state) {
  const std::string& dir = folder();
  for (auto _ : state) {
    DIR* d = ::opendir(dir.c_str());
    std::size_t count = 0;
    while (dirent* e = ::readdir(d)) count += e->d_name[0] != '\0';
    ::closedir(d);
    benchmark::DoNotOptimize(count);
  }
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_ReaddirLoop)->Unit(benchmark::kMillisecond);

void BM_LoadEntries(benchmark::State& state) {
  const std::string& dir = folder();
  const std::size_t names = nameBytes();
  // The cell texts' pool keeps freed blocks for later cells, so only the first load in the
  // process shows what a list costs.
  static double bytesPerEntry = -1;
  for (auto _ : state) {
    state.PauseTiming();
    auto* entries = new tavisto::EntryList;
    tavisto::QuietUserInterface ui{tavisto::Option::ConfigInDirectory};
    tavisto::RealFileSystem fs;
    tavisto::Workspace workspace{*entries, ui, fs, "/tmp/"};
    std::size_t before = heapInUse();
    state.ResumeTiming();
    tavisto::LoadEntries(workspace, {dir}, tavisto::LoadSource::CommandLine);
    state.PauseTiming();
    std::size_t after = heapInUse();
    if (bytesPerEntry < 0) bytesPerEntry = (static_cast<double>(after - before) - static_cast<double>(names)) / kEntries;
    delete entries;
    state.ResumeTiming();
  }
  state.counters["heap_bytes_per_entry_beyond_names"] = bytesPerEntry;
}
BENCHMARK(BM_LoadEntries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
