// The editor wait: a cycle against an editor that sleeps 5 s, reporting the program's own
// processor time over the cycle (goal: under 1% of one core) and the delay from the editor's
// end to the start of the read-back (goal: at most 100 ms). Run: build/editor_wait_bench
// The pidfd:0 variant waits as where the kernel has no pidfd. The x11:1 variant runs with an X
// display (TAVISTO_TEST_DISPLAY, else DISPLAY), where the cycle first waits for the editor's
// window, which this editor never shows: the end then ends that wait.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include <fstream>
#include <string>

#include "bench/quiet_user_interface.h"
#include "core/entry_list.h"
#include "core/workspace.h"
#include "editor/editor_control.h"
#include "editor/editor_host.h"
#include "platform/process.h"
#include "platform/real_file_system.h"
#include "platform/testing/display_variable.h"
#include "testing/temp_folder.h"

namespace {

using namespace tavisto;

constexpr int kEditorSeconds = 5;

long long realtimeNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

double processorSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Notes when the read-back opens the edit file.
class TimingFileSystem : public RealFileSystem {
 public:
  Opened<InputFile> openFile(const std::string& path) override {
    if (openedAt == 0) openedAt = realtimeNanoseconds();
    return RealFileSystem::openFile(path);
  }
  long long openedAt = 0;
};

class Host : public EditorHost {
 public:
  std::string currentEditorPath() const override { return editorPath; }
  void updateEditorHistory() override {}
  void closeMainWindow() override {}
  void handleEventsUntilReadable(int descriptor, int milliseconds) override { waitUntilReadable(descriptor, milliseconds); }
  std::string editorPath;
};

void EditorWait(benchmark::State& state) {
  ChildProcess::setPidfdAllowed(state.range(0) != 0);
  std::string display;
  if (state.range(1) != 0) {
    const char* named = DisplayVariable::testDisplay() != nullptr ? DisplayVariable::testDisplay() : getenv("DISPLAY");
    if (named == nullptr) {
      state.SkipWithError("no X display: set TAVISTO_TEST_DISPLAY or DISPLAY");
      return;
    }
    display = named;
  }
  DisplayVariable displayVariable(display.empty() ? nullptr : display.c_str());
  TempFolder program;
  // The editor's last act is writing the time it ends.
  program.write("editor", "#!/bin/sh\nsleep " + std::to_string(kEditorSeconds) +
                              "\nexec date +%s%N > \"$0.end\"\n");
  chmod((program / "editor").c_str(), 0755);
  program.write("~tmp.txt", "a\r\n");

  EntryList entries;
  entries.setCell(DIR_PATH, 1, program.path());
  entries.setCell(FILE_NAME, 1, "a");
  QuietUserInterface ui;
  TimingFileSystem fileSystem;
  Workspace workspace{entries, ui, fileSystem, program.path()};
  Host host;
  host.editorPath = program / "editor";
  EditorControl control(workspace, host);

  double processor = 0, wall = 0, delay = 0;
  for (auto _ : state) {
    fileSystem.openedAt = 0;
    double processorBefore = processorSeconds();
    long long wallBefore = realtimeNanoseconds();
    control.RunEditorCycle();
    long long wallAfter = realtimeNanoseconds();
    processor += processorSeconds() - processorBefore;
    const double seconds = static_cast<double>(wallAfter - wallBefore) / 1e9;
    wall += seconds;
    state.SetIterationTime(seconds);
    long long endedAt = 0;
    std::ifstream(program / "editor.end") >> endedAt;
    delay += static_cast<double>(fileSystem.openedAt - endedAt) / 1e6;
  }
  state.counters["cpu_ms"] = benchmark::Counter(processor * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["cpu_percent"] = processor / wall * 100;
  state.counters["end_to_readback_ms"] = benchmark::Counter(delay, benchmark::Counter::kAvgIterations);
  ChildProcess::setPidfdAllowed(true);
}
BENCHMARK(EditorWait)
    ->ArgNames({"pidfd", "x11"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
