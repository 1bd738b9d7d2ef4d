#!/bin/bash
# The whole renaming job, end to end, against two least-work yardsticks (e2e_baseline: its
# buffered floor, journal written once at the end, and its crash-exact form, each move's two
# journal lines written at once) and, when moreutils is installed, vidir: N files in one folder, a command-line start with the folder,
# an editor script that appends "_x" to every line (sed -i), the automatic change and quit.
# The programs take turns, RUNS runs each, on a fresh folder each run; after every run all N
# files must carry their new names. Prints medians, the ratios to the yardsticks and the peak
# memory (/usr/bin/time, Debian package "time"). Also times the start-up to a shown, idle
# window beside an empty Qt window and beside the same window with one line of Japanese text.
#
#   bench/e2e/run.sh [BUILD_DIR]           (default: build)
#   RUNS=5 SIZES="1000 10000 100000" PLACES="/dev/shm /path/on/disk" bench/e2e/run.sh build
#   COMPARE=/other/build bench/e2e/run.sh build
#
# PLACES defaults to tmpfs (/dev/shm) and the disk under the build folder. COMPARE names another
# build whose tavisto takes its turns beside this one's (the same runs, the same folders), for a
# before-and-after in one run: its median and peak memory follow on a line of their own.
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${RUNS:-5}
sizes=${SIZES:-"1000 10000 100000"}
places=${PLACES:-"/dev/shm $build"}

for tool in /usr/bin/time "$build/tavisto" "$build/e2e_baseline" "$build/e2e_empty_window" "$build/e2e_text_window" "$build/e2e_tavisto_startup"; do
  [[ -x $tool ]] || { echo "missing $tool (build the project; /usr/bin/time: apt-get install time)" >&2; exit 2; }
done
vidir=$(command -v vidir || true)
compare=${COMPARE:+$(realpath "$COMPARE")}
[[ -z $compare || -x $compare/tavisto ]] || { echo "missing $compare/tavisto" >&2; exit 2; }

now() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A fresh folder, written out to the disk, so that no run pays for the one before.
make_files() {  # folder count
  rm -rf "$1"
  mkdir "$1"
  (cd "$1" && seq -f 'file_%06g.txt' 1 "$2" | xargs touch)
  sync -f "$1"
}

check_renamed() {  # folder count program
  local renamed total
  renamed=$(find "$1" -mindepth 1 -maxdepth 1 -name 'file_*.txt_x' | wc -l)
  total=$(find "$1" -mindepth 1 -maxdepth 1 | wc -l)
  if [[ $renamed -ne $2 || $total -ne $2 ]]; then
    echo "$3: $renamed of $2 files renamed ($total files in the folder)" >&2
    exit 1
  fi
}

# Runs a command under /usr/bin/time; prints "seconds peak-KiB".
timed() {
  local start end
  start=$(now)
  /usr/bin/time -f %M -o "$work/mem" "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; return 1; }
  end=$(now)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }') $(tail -n 1 "$work/mem")"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $runs runs each, medians"
printf '%-10s %7s %10s %10s %10s %7s %7s %10s %10s %10s %7s %10s\n' place files floor_s base_s tavisto_s /floor /base tav_MiB base_MiB vidir_s /base vidir_MiB

for place in $places; do
  work=$(mktemp -d "$place/tavisto-e2e.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  fs=$(df --output=fstype "$work" | tail -n 1)
  mkdir -m 700 "$work/runtime"
  mkdir "$work/program" "$work/baseline" "$work/compared"
  cp "$build/tavisto" "$build/e2e_tavisto_startup" "$work/program/"
  [[ -z $compare ]] || cp "$compare/tavisto" "$compare/e2e_tavisto_startup" "$work/compared/"
  editor="$work/editor.sh"
  # A CR before the LF stays at the end of the line (vidir's lines have none).
  printf '#!/bin/sh\nexec sed -i "s/\\(\\r\\?\\)$/_x\\\\1/" "$1"\n' > "$editor"
  chmod +x "$editor"
  settings="[BasicSetting]
EditorPath_Item0=\"$editor\"
AfterQuitJustChange=1
ExRunQuit=1
ConfilmNameEdit=1
InDirectory=1
"
  files="$work/files"
  export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
  unset DISPLAY

  for n in $sizes; do
    : > "$work/floor" ; : > "$work/base" ; : > "$work/tav" ; : > "$work/vid" ; : > "$work/cmp"
    run_baseline() {
      make_files "$files" "$n"
      timed "$build/e2e_baseline" --buffered "$work/baseline" "$editor" "$files" >> "$work/floor"
      check_renamed "$files" "$n" "e2e_baseline --buffered"
      make_files "$files" "$n"
      timed "$build/e2e_baseline" "$work/baseline" "$editor" "$files" >> "$work/base"
      check_renamed "$files" "$n" e2e_baseline
    }
    run_tavisto() {
      make_files "$files" "$n"
      printf '%s' "$settings" > "$work/program/tavisto.ini"
      timed "$work/program/tavisto" "$files" >> "$work/tav"
      check_renamed "$files" "$n" tavisto
      [[ -n $compare ]] || return 0
      make_files "$files" "$n"
      printf '%s' "$settings" > "$work/compared/tavisto.ini"
      timed "$work/compared/tavisto" "$files" >> "$work/cmp"
      check_renamed "$files" "$n" "$compare/tavisto"
    }
    run_vidir() {
      [[ -n $vidir ]] || return 0
      make_files "$files" "$n"
      timed env EDITOR="$editor" "$vidir" "$files" >> "$work/vid"
      check_renamed "$files" "$n" vidir
    }
    # The order turns each run, so that no program always follows the same one.
    for ((run = 1; run <= runs; ++run)); do
      case $((run % 3)) in
        1) run_baseline; run_tavisto; run_vidir ;;
        2) run_tavisto; run_vidir; run_baseline ;;
        0) run_vidir; run_baseline; run_tavisto ;;
      esac
    done
    floor=$(cut -d' ' -f1 "$work/floor" | median)
    base=$(cut -d' ' -f1 "$work/base" | median)
    tav=$(cut -d' ' -f1 "$work/tav" | median)
    tavMem=$(cut -d' ' -f2 "$work/tav" | sort -n | tail -n 1)
    baseMem=$(cut -d' ' -f2 "$work/base" | sort -n | tail -n 1)
    if [[ -n $vidir ]]; then
      vid=$(cut -d' ' -f1 "$work/vid" | median)
      vidMem=$(cut -d' ' -f2 "$work/vid" | sort -n | tail -n 1)
      vidCols=$(awk -v v="$vid" -v b="$base" -v m="$vidMem" 'BEGIN { printf "%10.3f %6.1fx %10.1f", v, v / b, m / 1024 }')
    else
      vidCols=$(printf '%10s %7s %10s' - - -)
    fi
    awk -v p="$fs" -v n="$n" -v f="$floor" -v b="$base" -v t="$tav" -v tm="$tavMem" -v bm="$baseMem" -v rest="$vidCols" \
      'BEGIN { printf "%-10s %7d %10.3f %10.3f %10.3f %6.2fx %6.2fx %10.1f %10.1f %s\n", p, n, f, b, t, t / f, t / b, tm / 1024, bm / 1024, rest }'
    if [[ -n $compare ]]; then
      cmp=$(cut -d' ' -f1 "$work/cmp" | median)
      cmpMem=$(cut -d' ' -f2 "$work/cmp" | sort -n | tail -n 1)
      awk -v p="$fs" -v n="$n" -v f="$floor" -v b="$base" -v t="$cmp" -v tm="$cmpMem" \
        'BEGIN { printf "%-10s %7d %10s %10s %10.3f %6.2fx %6.2fx %10.1f   (COMPARE)\n", p, n, "", "", t, t / f, t / b, tm / 1024 }'
    fi
  done
  rm -rf "$files"

  # Start-up to a shown, idle window: the program's own start (its main, ending once idle)
  # beside an empty Qt main window, and beside that window with a line of text.
  printf '%s' "[BasicSetting]
EditorPath_Item0=\"$editor\"
" > "$work/program/e2e_tavisto_startup.ini"
  cp "$work/program/e2e_tavisto_startup.ini" "$work/compared/"
  : > "$work/empty" ; : > "$work/text" ; : > "$work/start" ; : > "$work/cmpStart"
  for ((run = 1; run <= 2 * runs; ++run)); do
    timed "$build/e2e_empty_window" >> "$work/empty"
    timed "$build/e2e_text_window" >> "$work/text"
    timed "$work/program/e2e_tavisto_startup" >> "$work/start"
    [[ -z $compare ]] || timed "$work/compared/e2e_tavisto_startup" >> "$work/cmpStart"
  done
  empty=$(cut -d' ' -f1 "$work/empty" | median)
  text=$(cut -d' ' -f1 "$work/text" | median)
  start=$(cut -d' ' -f1 "$work/start" | median)
  awk -v p="$fs" -v e="$empty" -v x="$text" -v s="$start" \
    'BEGIN { printf "%-10s start-up to a shown, idle window: empty Qt window %.3f s, with a line of text %.3f s (%.2fx), tavisto %.3f s, ratio %.2fx\n", p, e, x, x / e, s, s / e }'
  if [[ -n $compare ]]; then
    cmpStart=$(cut -d' ' -f1 "$work/cmpStart" | median)
    awk -v p="$fs" -v e="$empty" -v s="$cmpStart" \
      'BEGIN { printf "%-10s start-up (COMPARE): tavisto %.3f s, ratio %.2fx\n", p, s, s / e }'
  fi

  rm -rf "$work"
  trap - EXIT
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
