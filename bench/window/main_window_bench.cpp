// The long steps over 100,000 entries through the real window (on Qt's offscreen platform)
// beside the same steps through a quiet UserInterface that shows nothing and handles no
// events. Each iteration runs the quiet step and the window step in turn, so both see the
// same machine load. Counters:
//   quiet_ms    the quiet step's time; the benchmark's own time is the window step's
//   ratio       window / quiet (the window should add at most half)
//   max_gap_ms  the longest stretch of the window step in which no events were handled,
//               found by a timer that asks to run every 2 ms (the window should answer
//               input within 50 ms)
//   refresh_ms  the first pass of the event loop after the step, which shows the new cells
// BM_ScrollAndRepaint times a jump to the other end of the 100,000 rows and a full repaint.
// BM_AnswerDuringTheEditorWait: how soon the window answers an event while the editor is
// awaited (see there).
//
// BM_RenameRunInTheWindow times the whole rename run of 20,000 files through a window of its
// own: the run as F5 starts it, then the event loop's pass that shows its end. Each iteration
// runs it twice over the same files, there and back: as the program does, with the window
// handling its events and repainting between the rows, and with a window whose event handling
// does nothing (the status texts and the marks still go to the window); the order alternates
// between iterations. Counters:
//   with_ms     median time of the run with the events handled between the rows
//   without_ms  median time of the same run without (the events should add at most 2%)
//   ratio       with_ms / without_ms
//   paired_ratio  the median of each iteration's with / without, which a change of the
//               machine's load between iterations moves less
//   cpu_ratio   the same for the processor time the process spent, which the time spent
//               waiting for a core on a busy machine does not move
//   max_gap_ms  as above, in one more run with the events handled
//   passes      the status line's paints in that run
//
//   build/main_window_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
//   build/main_window_bench --benchmark_filter=RenameRun
// The files live under $TMPDIR (default /tmp); QT_QPA_PLATFORM=xcb with DISPLAY runs the
// window on an X server.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/numbered_name.h"
#include "bench/quiet_user_interface.h"
#include "app/entry_table_model.h"
#include "app/event_wait.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/session_wiring.h"
#include "app/status_line.h"
#include "core/edit_file.h"
#include "core/entry_list.h"
#include "core/load_entries.h"
#include "core/rename_run.h"
#include "core/undo_files.h"
#include "core/workspace.h"
#include "platform/process.h"
#include "platform/real_file_system.h"

namespace {

constexpr int kEntries = 100000;
constexpr int kRunEntries = 20000;  // BM_RenameRunInTheWindow's files
constexpr int kRunIterations = 20;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time the process has spent so far.
double processorMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

const std::string& benchFolder() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/tavisto-bench-window-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir + "files");
    return dir;
  }();
  return path;
}

std::string fileName(int row) {
  char name[32];
  std::snprintf(name, sizeof name, "file_%06d.txt", row);
  return name;
}

void writeLines(const std::string& path, const std::string& suffix) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  for (int row = 1; row <= kEntries; ++row) {
    std::fprintf(file, "%sfiles/%s%s\r\n", benchFolder().c_str(), fileName(row).c_str(), suffix.c_str());
  }
  std::fclose(file);
}

/// The window over the bench folder, a quiet twin, 100,000 files on disk and the entries
/// loaded from them; the edit file and the undo files written.
struct Setup {
  Setup() {
    const std::string files = benchFolder() + "files/";
    if (std::filesystem::is_empty(files)) {
      for (int row = 1; row <= kEntries; ++row) ::close(::open((files + fileName(row)).c_str(), O_CREAT | O_WRONLY, 0644));
    }
    writeLines(benchFolder() + "~tmp_old.txt", "");
    writeLines(benchFolder() + "~tmp_new.txt", "_x");
    session = std::make_unique<tavisto::Session>(benchFolder());
    window = std::make_unique<tavisto::MainWindow>(
        tavisto::MainWindow::Files{benchFolder() + "tavisto.ini", {"editor"}, benchFolder()}, session->model());
    tavisto::connectSession(*session, *window);
    window->setBoxes({[](const QString&, const QString&, tavisto::DefaultAnswer) { return true; }, [](const std::string&) {}});
    window->action("ConfigInDirectory")->setChecked(true);
    QCoreApplication::processEvents();
    windowSpace = std::make_unique<tavisto::Workspace>(
        tavisto::Workspace{session->entries(), *window, fs, benchFolder()});
    quietSpace = std::make_unique<tavisto::Workspace>(tavisto::Workspace{quietEntries, quiet, fs, benchFolder()});
    tavisto::LoadEntries(*quietSpace, {files}, tavisto::LoadSource::CommandLine);
    tavisto::LoadEntries(*windowSpace, {files}, tavisto::LoadSource::CommandLine);
    tavisto::WriteEditFile(*quietSpace, tavisto::LoadSource::CommandLine);
    QCoreApplication::processEvents();
  }

  tavisto::RealFileSystem fs;
  tavisto::EntryList quietEntries;
  tavisto::QuietUserInterface quiet{tavisto::Option::ConfigInDirectory};
  std::unique_ptr<tavisto::Session> session;  // outlives the window
  std::unique_ptr<tavisto::MainWindow> window;
  std::unique_ptr<tavisto::Workspace> windowSpace;
  std::unique_ptr<tavisto::Workspace> quietSpace;
};

// Made on first use and ended before the application object.
std::unique_ptr<Setup> g_setup;

Setup& setup() {
  if (!g_setup) g_setup = std::make_unique<Setup>();
  return *g_setup;
}

/// Runs the step and returns its time; meanwhile a 2 ms timer notes the longest time in
/// which no events were handled.
double timedWithGaps(const std::function<void()>& step, double& maxGap) {
  QElapsedTimer sinceEvents;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(2);
  double longest = 0;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longest = std::max(longest, static_cast<double>(sinceEvents.nsecsElapsed()) / 1e6);
    sinceEvents.start();
  });
  probe.start();
  sinceEvents.start();
  const auto start = Clock::now();
  step();
  const double ms = millisecondsSince(start);
  longest = std::max(longest, static_cast<double>(sinceEvents.nsecsElapsed()) / 1e6);
  probe.stop();
  maxGap = std::max(maxGap, longest);
  return ms;
}

void runStep(benchmark::State& state, void (*step)(tavisto::Workspace&)) {
  Setup& s = setup();
  double quietTotal = 0;
  double windowTotal = 0;
  double refreshTotal = 0;
  double maxGap = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    step(*s.quietSpace);
    quietTotal += millisecondsSince(start);

    const double ms = timedWithGaps([&] { step(*s.windowSpace); }, maxGap);
    windowTotal += ms;
    state.SetIterationTime(ms / 1000);

    start = Clock::now();
    QCoreApplication::processEvents();
    refreshTotal += millisecondsSince(start);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["quiet_ms"] = quietTotal / n;
  state.counters["ratio"] = windowTotal / quietTotal;
  state.counters["max_gap_ms"] = maxGap;
  state.counters["refresh_ms"] = refreshTotal / n;
}

void BM_LoadEntries(benchmark::State& state) {
  runStep(state, [](tavisto::Workspace& w) {
    tavisto::LoadEntries(w, {benchFolder() + "files"}, tavisto::LoadSource::CommandLine);
  });
}
BENCHMARK(BM_LoadEntries)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WriteEditFile(benchmark::State& state) {
  runStep(state, [](tavisto::Workspace& w) { tavisto::WriteEditFile(w, tavisto::LoadSource::CommandLine); });
}
BENCHMARK(BM_WriteEditFile)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadFromEditFile(benchmark::State& state) {
  runStep(state, [](tavisto::Workspace& w) { tavisto::LoadFromEditFile(w); });
}
BENCHMARK(BM_LoadFromEditFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// The check before a rename run over the 100,000 entries, each given a new name: from the
// change of the list to the summary of the complete check, through the window's event loop.
// max_gap_ms is the longest slice in which the window handled no events.
void BM_CheckInTheWindow(benchmark::State& state) {
  Setup& s = setup();
  tavisto::EntryList& entries = s.session->entries();
  for (int row = 1; row <= entries.entryCount(); ++row) {
    entries.setCell(tavisto::DIR_PATH_AFTER, row, entries.cellText(tavisto::DIR_PATH, row));
    entries.setCell(tavisto::FILE_NAME_AFTER, row, std::string(entries.cell(tavisto::FILE_NAME, row)) + "_x");
  }
  QLabel* summary = s.window->checkSummary();
  const auto complete = [&] { return !summary->text().isEmpty() && !summary->text().contains(QStringLiteral("確認中")); };
  double maxGap = 0;
  for (auto _ : state) {
    const double ms = timedWithGaps(
        [&] {
          s.session->recheck();
          summary->clear();
          while (!complete()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        },
        maxGap);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["max_gap_ms"] = maxGap;
  if (!summary->text().startsWith(QStringLiteral("変更予定=100000 "))) state.SkipWithError("every row should move");
}
BENCHMARK(BM_CheckInTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

// Leaves the entries as the undo files give them, so it runs last.
void BM_LoadUndoFiles(benchmark::State& state) {
  runStep(state, [](tavisto::Workspace& w) { tavisto::LoadUndoFiles(w); });
}
BENCHMARK(BM_LoadUndoFiles)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScrollAndRepaint(benchmark::State& state) {
  Setup& s = setup();
  QTableView* grid = s.window->grid();
  QCoreApplication::processEvents();
  bool atEnd = false;
  for (auto _ : state) {
    atEnd = !atEnd;
    if (atEnd) {
      grid->scrollToBottom();
    } else {
      grid->scrollToTop();
    }
    grid->viewport()->repaint();
    grid->verticalHeader()->viewport()->repaint();
  }
  grid->scrollToBottom();
  grid->viewport()->repaint();
  state.counters["rows"] = grid->model()->rowCount();
  state.counters["bottom_row_shown"] = grid->rowAt(grid->viewport()->height() - 1) + 1;
}
BENCHMARK(BM_ScrollAndRepaint)->Unit(benchmark::kMillisecond);

// The window as the run reaches it, but handling no events: the run without its event handling.
class WindowWithoutEvents : public tavisto::UserInterface {
 public:
  explicit WindowWithoutEvents(tavisto::MainWindow& window) : m_window(window) {}
  void setStatusText(std::string_view text) override { m_window.setStatusText(text); }
  void processEvents() override {}
  bool askOkCancel(std::string_view text, std::string_view caption, tavisto::DefaultAnswer preselected) override {
    return m_window.askOkCancel(text, caption, preselected);
  }
  void showFailureReason(int row, std::string_view reason) override { m_window.showFailureReason(row, reason); }
  void setBusyCursor(bool busy) override { m_window.setBusyCursor(busy); }
  bool option(tavisto::Option option) const override { return m_window.option(option); }

 private:
  tavisto::MainWindow& m_window;
};

// Counts the paint events of the object it watches.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QObject* watched) { watched->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

/// A window of its own over 20,000 files in run/, listed with a new name each; no question
/// before the run.
struct RunSetup {
  RunSetup() {
    const std::string folder = benchFolder() + "run/";
    const std::string files = folder + "files/";
    std::filesystem::create_directories(files);
    for (int row = 0; row < kRunEntries; ++row) {
      ::close(::open((files + tavisto::numberedName("file", row)).c_str(), O_CREAT | O_WRONLY, 0644));
    }
    session = std::make_unique<tavisto::Session>(folder);
    window = std::make_unique<tavisto::MainWindow>(
        tavisto::MainWindow::Files{folder + "tavisto.ini", {"editor"}, folder}, session->model());
    tavisto::connectSession(*session, *window);
    window->setBoxes({[](const QString&, const QString&, tavisto::DefaultAnswer) { return true; }, [](const std::string&) {}});
    window->action("ConfigInDirectory")->setChecked(true);
    window->action("ConfigConfilmNameEdit")->setChecked(true);
    QCoreApplication::processEvents();
    tavisto::LoadEntries(session->workspace(), {files}, tavisto::LoadSource::CommandLine);
    tavisto::EntryList& entries = session->entries();
    for (int row = 1; row <= entries.entryCount(); ++row) {
      entries.setCell(tavisto::DIR_PATH_AFTER, row, entries.cellText(tavisto::DIR_PATH, row));
      entries.setCell(tavisto::FILE_NAME_AFTER, row, std::string(entries.cell(tavisto::FILE_NAME, row)) + "_x");
    }
    settle();
  }

  // The list as the files now stand, to be renamed back: the names change places. The check
  // that the change starts is over before the next run.
  void turnAround() {
    tavisto::EntryList& entries = session->entries();
    for (int row = 1; row <= entries.entryCount(); ++row) {
      const std::string before(entries.cell(tavisto::FILE_NAME, row));
      entries.setCell(tavisto::FILE_NAME, row, std::string(entries.cell(tavisto::FILE_NAME_AFTER, row)));
      entries.setCell(tavisto::FILE_NAME_AFTER, row, before);
    }
    settle();
  }

  void settle() {
    QCoreApplication::processEvents();
    while (!session->checkIsSettled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
  }

  struct Times {
    double wall;  // ms
    double cpu;   // ms of the process's processor time
  };

  // One whole run: the run, then the pass of the event loop that shows its end.
  Times run(bool withEvents) {
    tavisto::Workspace& workspace = session->workspace();
    WindowWithoutEvents withoutEvents(*window);
    if (!withEvents) workspace.ui = withoutEvents;
    const double cpuStart = processorMilliseconds();
    const auto start = Clock::now();
    const int errors = tavisto::ExecuteRename(workspace);
    QCoreApplication::processEvents();
    const Times times{millisecondsSince(start), processorMilliseconds() - cpuStart};
    workspace.ui = *window;
    if (errors != 0) failed = true;
    turnAround();
    return times;
  }

  std::unique_ptr<tavisto::Session> session;  // outlives the window
  std::unique_ptr<tavisto::MainWindow> window;
  bool failed = false;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_RenameRunInTheWindow(benchmark::State& state) {
  RunSetup setup;
  std::vector<double> with;
  std::vector<double> without;
  std::vector<double> ratios;
  std::vector<double> cpuRatios;
  bool withFirst = true;
  for (auto _ : state) {
    RunSetup::Times withTimes{};
    RunSetup::Times withoutTimes{};
    for (const bool withEvents : {withFirst, !withFirst}) (withEvents ? withTimes : withoutTimes) = setup.run(withEvents);
    withFirst = !withFirst;
    with.push_back(withTimes.wall);
    without.push_back(withoutTimes.wall);
    ratios.push_back(withTimes.wall / withoutTimes.wall);
    cpuRatios.push_back(withTimes.cpu / withoutTimes.cpu);
    state.SetIterationTime(withTimes.wall / 1000);
  }

  // One more run, with the longest wait between two turns of a 2 ms timer noted, and the
  // status line's paints counted.
  PaintCounter statusPaints(setup.window->statusLine());
  double maxGap = 0;
  timedWithGaps([&] { tavisto::ExecuteRename(setup.session->workspace()); }, maxGap);
  const int passes = statusPaints.count;

  state.counters["with_ms"] = median(with);
  state.counters["without_ms"] = median(without);
  state.counters["ratio"] = median(with) / median(without);
  state.counters["paired_ratio"] = median(ratios);
  state.counters["cpu_ratio"] = median(cpuRatios);
  state.counters["max_gap_ms"] = maxGap;
  state.counters["passes"] = passes;
  if (setup.failed) state.SkipWithError("a run failed to rename a file");
}
BENCHMARK(BM_RenameRunInTheWindow)->Iterations(kRunIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

// BM_AnswerDuringTheEditorWait: while the editor cycle waits for the editor's end, another
// thread delivers an event every 37 ms (as an accessibility request or a key reaches the window
// from its socket); the counters give the median and the longest delay from its delivery to its
// handling. waits:1 is the program's wait, which handles events as they come
// (handleEventsUntilReadable); waits:0 is a wait that sleeps 100 ms at a time between passes of
// the event loop, for comparison.
void BM_AnswerDuringTheEditorWait(benchmark::State& state) {
  const bool handlesAsTheyCome = state.range(0) != 0;
  constexpr int kEvents = 40;
  constexpr auto kSpacing = std::chrono::milliseconds(37);
  std::vector<double> delays;
  for (auto _ : state) {
    delays.clear();
    QObject receiver;
    std::thread sender([&] {
      for (int i = 0; i < kEvents; ++i) {
        std::this_thread::sleep_for(kSpacing);
        const auto sent = std::chrono::steady_clock::now();
        QMetaObject::invokeMethod(&receiver, [&delays, sent] {
          delays.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        }, Qt::QueuedConnection);
      }
    });
    while (static_cast<int>(delays.size()) < kEvents) {
      if (handlesAsTheyCome) {
        tavisto::handleEventsUntilReadable(-1, 100);
      } else {
        tavisto::waitUntilReadable(-1, 100);
        QCoreApplication::processEvents();
      }
    }
    sender.join();
  }
  std::sort(delays.begin(), delays.end());
  state.counters["median_ms"] = delays[delays.size() / 2];
  state.counters["max_ms"] = delays.back();
}
BENCHMARK(BM_AnswerDuringTheEditorWait)->ArgName("waits")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_setup.reset();
  // Here rather than at exit, where the path's string is already gone.
  std::filesystem::remove_all(benchFolder());
  return 0;
}
