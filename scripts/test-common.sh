# shellcheck shell=bash
# What ./test and scripts/soak-tests share, sourced by both: the two build trees, the
# sanitizers' settings and the X server the tests run under. Sourcing it defines the names
# below and runs nothing.

tavisto_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tavisto_build="$tavisto_root/build"
tavisto_asan="$tavisto_root/build-asan"

# Configures and builds the RelWithDebInfo tree build/; fails when either step fails.
build_normal_tree() {
  cmake -S "$tavisto_root" -B "$tavisto_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build "$tavisto_build" -j 2
}

# Configures and builds the sanitizer tree build-asan/; fails when either step fails. Clang
# builds it with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets included, so
# that the libraries are compiled once for the tests and the fuzzers. It is optimised lightly
# (-O1, line tables only): it builds in a third of the time and still reports exact places. A
# tree configured for another compiler (gcc built it before) is started afresh.
build_asan_tree() {
  if [ -f "$tavisto_asan/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' "$tavisto_asan/CMakeCache.txt"; then
    rm -rf "$tavisto_asan"
  fi
  cmake -S "$tavisto_root" -B "$tavisto_asan" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTAVISTO_SANITIZE=ON -DTAVISTO_FUZZ=ON -DTAVISTO_BUILD_BENCH=OFF >/dev/null &&
    cmake --build "$tavisto_asan" -j 2
}

# Exports the sanitizers' settings for the tests of build-asan/ (call it in a subshell). Every
# report stops the process with an error, so a test that trips one fails; the programs that the
# tests start (the real executable among them) run instrumented too. Leaks are reported when a
# process ends; scripts/lsan-suppressions.txt names those of system libraries.
export_sanitizer_settings() {
  export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$tavisto_root/scripts/lsan-suppressions.txt:print_suppressions=0"
}

# Starts an Xvfb for the X11 tests on a display number it picks itself and sets the tests'
# environment: TAVISTO_TEST_DISPLAY names the Xvfb, QT_QPA_PLATFORM is offscreen, DISPLAY and
# WAYLAND_DISPLAY are unset. Sets xvfb_pid, for the caller to end it; the folder given holds the
# display number. Fails when the Xvfb does not take clients within ten seconds.
start_test_display() {
  local folder="$1"
  # Xvfb writes the display number to descriptor 3 once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$folder/display" >/dev/null 2>&1 &
  # shellcheck disable=SC2034  # the caller ends it
  xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q '^[0-9]' "$folder/display" 2>/dev/null && break
    sleep 0.1
  done
  local display
  display=":$(head -n 1 "$folder/display")"
  if [ "$display" = ":" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export TAVISTO_TEST_DISPLAY="$display"
  unset DISPLAY WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=offscreen
}
