#pragma once

#include <chrono>

namespace tavisto {

/// What a loaded machine (a sanitizer build beside other work on every core) may add to a step
/// whose time has a bound of its own. A test that checks that a step ends at its bound allows
/// this much more: it proves that the step ends, not how soon; the figures themselves are
/// measured by the benchmarks in bench/.
constexpr std::chrono::milliseconds kLoadAllowance{5000};

}  // namespace tavisto
