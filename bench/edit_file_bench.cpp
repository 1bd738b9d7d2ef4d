// WriteEditFile and LoadFromEditFile over 100,000 entries (lines of about 30 bytes), beside a
// plain fwrite/fread of the same bytes. Run: build/edit_file_bench [--benchmark_filter=...]
// Each edit-file benchmark also times the plain I/O in the same iteration and reports it as
// plain_ms and the ratio core/plain. The files live under $TMPDIR (default /tmp).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/quiet_user_interface.h"
#include "core/edit_file.h"
#include "core/entry_list.h"
#include "core/line_reader.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"

// Everything the core allocates through operator new (buffers, strings, the list's row
// chunks) is counted; the cells' own texts are allocated by malloc and are not.
namespace {
// Bytes live at this moment in blocks from operator new: the replaced new adds a block's usable
// size and the replaced delete takes the same figure off. It is a plain integer, so the count
// holds only while one thread allocates at a time.
std::size_t g_newBytes = 0;
// Highest value g_newBytes has reached since the last reset. BM_LoadFromEditFile sets it back to
// the current count before each load, so that the difference is that load's own peak.
std::size_t g_newPeak = 0;
}  // namespace

// Out of line, so that GCC does not mistake the replaced pair for new matched with free.
[[gnu::noinline]] void* operator new(std::size_t size) {
  // malloc(0) may return null, which the next line would take for lack of memory, so an empty
  // request asks for one byte.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  // The usable size, which can exceed the size asked for, can be read again from the pointer
  // alone. Delete can thus subtract exactly what was added here, even in the forms that get no
  // size.
  g_newBytes += malloc_usable_size(memory);
  if (g_newBytes > g_newPeak) g_newPeak = g_newBytes;
  return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* memory) noexcept {
  // Deleting null is allowed and was never counted.
  if (memory == nullptr) return;
  // Must come before free: the block's size may not be asked for once it is released.
  g_newBytes -= malloc_usable_size(memory);
  std::free(memory);
}
void operator delete[](void* memory) noexcept { operator delete(memory); }
// The size passed in is ignored, since the count works with usable sizes.
void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }
void operator delete[](void* memory, std::size_t) noexcept { operator delete(memory); }

namespace {

constexpr int kEntries = 100000;
using Clock = std::chrono::steady_clock;

// The folder is made on the first call, and later calls return the same path. The process id in
// the name keeps two runs at the same time apart, and the trailing slash lets callers append a
// file name directly.
const std::string& benchFolder() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/tavisto-bench-edit-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir);
    std::atexit([] { std::filesystem::remove_all(benchFolder()); });
    return dir;
  }();
  return path;
}

// 100,000 entries in one folder, names of 28 bytes: lines of 30 bytes with CR LF.
void fillEntries(tavisto::EntryList& entries) {
  // Built once ahead of the loop, so that the folder's text is not converted again for each row.
  const tavisto::CellText folder("/home/user/photos/");
  // Entries start at row 1, hence one row more than there are entries.
  entries.setRowCount(kEntries + 1);
  char name[64];
  for (int row = 1; row <= kEntries; ++row) {
    // Six digits are enough for the last row, 100000, so the names all have the same length and
    // the lines come to 100,000 * 30 = 3,000,000 bytes.
    std::snprintf(name, sizeof name, "img_2024_holiday_%06d.jpeg", row);
    entries.setCell(tavisto::DIR_PATH, row, folder);
    entries.setCell(tavisto::FILE_NAME, row, name);
  }
}

// Binary mode and appending by count keep the bytes as they are on disk, CR LF included.
std::string readWhole(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string bytes;
  char block[1 << 16];
  std::size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, count);
  std::fclose(file);
  return bytes;
}

// The floor for a write: truncate, hand over all bytes in one call, close. Nothing forces the data
// to the disk, so the time is mostly that of copying into the system's cache.
void plainWrite(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Ends when fread returns 0, which happens at the end of the file but also when the buffer is
// full. Callers therefore pass a buffer one byte larger than the file, so that the end is really
// reached.
std::size_t plainRead(const std::string& path, std::vector<char>& buffer) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::size_t total = 0;
  std::size_t count;
  while ((count = std::fread(buffer.data() + total, 1, buffer.size() - total, file)) > 0) total += count;
  std::fclose(file);
  return total;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What each benchmark starts from: a filled list, an edit file written from it by the core, and
// that file's bytes in memory. The plain benchmarks move these same bytes, which is what makes the
// ratio meaningful.
struct Setup {
  explicit Setup(bool options)
      : ui([options] {
          if (!options) return tavisto::QuietUserInterface{};
          return tavisto::QuietUserInterface{tavisto::Option::ConfigNoDirEdit, tavisto::Option::ConfigNotExtension};
        }()),
        workspace{entries, ui, fs, benchFolder()} {
    fillEntries(entries);
    tavisto::WriteEditFile(workspace, tavisto::LoadSource::Drop);
    bytes = readWhole(workspace.editFilePath());
  }
  // The order of these members matters: workspace is initialized from entries, ui and fs, so they
  // have to be declared before it.
  tavisto::EntryList entries;
  tavisto::QuietUserInterface ui;
  tavisto::RealFileSystem fs;
  tavisto::Workspace workspace;
  std::string bytes;
  // A file of its own, so that the plain writes leave the core's edit file alone.
  const std::string plainPath = benchFolder() + "plain.txt";
};

void BM_PlainWrite(benchmark::State& state) {
  Setup setup(false);
  for (auto _ : state) plainWrite(setup.plainPath, setup.bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(setup.bytes.size()));
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

// Times the plain write and the core's write back to back in each iteration, so that a slow spell
// of the machine affects both. Only the core's time is handed to the library as the iteration's
// time.
void BM_WriteEditFile(benchmark::State& state) {
  Setup setup(state.range(0) != 0);
  double plain = 0;
  double core = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    plainWrite(setup.plainPath, setup.bytes);
    plain += millisecondsSince(start);
    start = Clock::now();
    tavisto::WriteEditFile(setup.workspace, tavisto::LoadSource::Drop);
    const double ms = millisecondsSince(start);
    core += ms;
    // The library expects seconds: 6 ms is passed as 0.006.
    state.SetIterationTime(ms / 1000);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain / n;
  // Ratio of the two sums: 20 ms of plain writes against 60 ms in the core gives 3.
  state.counters["ratio"] = core / plain;
  state.counters["file_bytes"] = static_cast<double>(setup.bytes.size());
}
// Without UseManualTime the reported time would also cover the plain write.
BENCHMARK(BM_WriteEditFile)->Arg(0)->Arg(1)->ArgName("options")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
  Setup setup(false);
  std::vector<char> buffer(setup.bytes.size() + 1);
  for (auto _ : state) benchmark::DoNotOptimize(plainRead(setup.workspace.editFilePath(), buffer));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(setup.bytes.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// The line rules alone, without the cells: the floor under LoadFromEditFile.
void BM_LineReaderOnly(benchmark::State& state) {
  Setup setup(false);
  for (auto _ : state) {
    // Opened anew in each iteration, because reading uses the file up.
    auto opened = setup.fs.openFile(setup.workspace.editFilePath());
    tavisto::LineReader reader(*opened.file);
    std::string line;
    std::size_t lines = 0;
    while (reader.next(line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_LineReaderOnly)->Unit(benchmark::kMillisecond);

void BM_LoadFromEditFile(benchmark::State& state) {
  Setup setup(state.range(0) != 0);
  std::vector<char> buffer(setup.bytes.size() + 1);
  double plain = 0;
  double core = 0;
  std::size_t peakBeyondCells = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(plainRead(setup.workspace.editFilePath(), buffer));
    plain += millisecondsSince(start);
    // Taken after the plain read and just before the load, so that the setup's strings and the
    // read buffer, already live, are not charged to the load.
    const std::size_t before = g_newBytes;
    g_newPeak = before;
    start = Clock::now();
    benchmark::DoNotOptimize(tavisto::LoadFromEditFile(setup.workspace));
    const double ms = millisecondsSince(start);
    // Keeps the worst iteration, not the mean.
    peakBeyondCells = std::max(peakBeyondCells, g_newPeak - before);
    core += ms;
    state.SetIterationTime(ms / 1000);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain / n;
  state.counters["ratio"] = core / plain;
  state.counters["peak_KiB_beyond_cells"] = static_cast<double>(peakBeyondCells) / 1024;
}
BENCHMARK(BM_LoadFromEditFile)->Arg(0)->Arg(1)->ArgName("options")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
