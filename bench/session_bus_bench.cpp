// The close step's ask over the session bus, against a bus that takes the connection and never
// answers: how far past the time it is given the ask ends (overrun_ms; goal: a few ms), and the
// longest the thread is held on the bus before the window's events run again (longest_gap_ms;
// goal: about the 20 ms slice, far below the 100 ms a user notices), with the number of looks.
// Run: build/session_bus_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/session_bus.h"
#include "platform/testing/environment_variable.h"
#include "platform/testing/silent_socket.h"

namespace {

using namespace tavisto;
using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

void AskASilentBus(benchmark::State& state) {
  SilentSocket silent;
  if (silent.address().empty()) {
    state.SkipWithError("no local socket could be made");
    return;
  }
  EnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", silent.address().c_str());
  const int given = static_cast<int>(state.range(0));

  double overrun = 0, longestGap = 0, looks = 0;
  for (auto _ : state) {
    const auto before = Clock::now();
    auto last = before;
    Clock::duration gap{};
    const bool asked = requestQuitOverSessionBus(getpid(), given, [&] {
      const auto now = Clock::now();
      gap = std::max(gap, now - last);
      last = now;
      ++looks;
    });
    const auto after = Clock::now();
    if (asked) state.SkipWithError("a bus that never answers took the request");
    gap = std::max(gap, after - last);
    state.SetIterationTime(std::chrono::duration<double>(after - before).count());
    overrun += milliseconds(after - before) - given;
    longestGap = std::max(longestGap, milliseconds(gap));
  }
  state.counters["overrun_ms"] = benchmark::Counter(overrun, benchmark::Counter::kAvgIterations);
  state.counters["longest_gap_ms"] = longestGap;
  state.counters["looks"] = benchmark::Counter(looks, benchmark::Counter::kAvgIterations);
}
BENCHMARK(AskASilentBus)
    ->ArgName("given_ms")
    ->Arg(1000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
