#!/usr/bin/env bash
# Resident memory of the window host, beside a baseline build measured in the same run: the
# two are run in turn (baseline, game, baseline, game, ...) on one Xvfb display and the same
# pinned cores, each from a fresh data folder holding a save with N printers and the program
# cache of a warm-up run, today's reward window closed, SDL's dummy sound device playing the
# music, at the automatic quality level. Prints for each run the peak resident set the game
# reports itself (SPOOLHAVEN_FRAME_STATS: getrusage's maximum) and, read from
# /proc/PID/smaps_rollup at nine tenths of the run, the resident set split into anonymous
# memory (heap, the driver's targets and textures) and mapped files (libraries: llvmpipe's
# LLVM alone is about 57 MB); then the medians.
#
#   bench/WindowMemory.sh [--game PATH] [--baseline-game PATH] [--cores 2,3] [--runs 3]
#       [--seconds 60] [--printers 10] [--size 540x960]
#
# For the ten-minute figure: --seconds 600 --runs 1.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source=window-common.sh
source "$here/window-common.sh"
game="$root/build/release/spoolhaven"
baseline=""
cores="2,3"
runs=3
seconds=60
printers=10
size="540x960"
while [[ $# -gt 0 ]]; do
  case $1 in
    --game) game=$2 ;;
    --baseline-game) baseline=$2 ;;
    --cores) cores=$2 ;;
    --runs) runs=$2 ;;
    --seconds) seconds=$2 ;;
    --printers) printers=$2 ;;
    --size) size=$2 ;;
    *) echo "WindowMemory: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
width=${size%x*}
height=${size#*x}
for tool in Xvfb taskset; do
  command -v $tool >/dev/null || { echo "WindowMemory: $tool is missing" >&2; exit 1; }
done
for binary in "$game" ${baseline:+"$baseline"}; do
  [[ -x $binary ]] || { echo "WindowMemory: no game at $binary (cmake --build --preset release)" >&2; exit 1; }
done

start_display WindowMemory
workshop_save "$printers" >"$work/save"

# One run: prints "peak-mb rss-mb anonymous-mb files-mb".
run() {  # binary seconds cache-folder
  local binary=$1 secs=$2 cache=$3
  local dir="$work/data-$RANDOM$RANDOM"
  mkdir -p "$dir"
  cp "$work/save" "$dir/LocalFileName"
  [[ -d $cache/program-cache ]] && cp -r "$cache/program-cache" "$dir/"
  DISPLAY=$display SPOOLHAVEN_FRAME_STATS=1 SDL_AUDIODRIVER=dummy taskset -c "$cores" "$binary" --width "$width" \
    --height "$height" --seconds "$secs" --data-dir "$dir" --script "$work/close.txt" >/dev/null 2>"$dir/err" &
  local pid=$! rollup=""
  # Nine tenths of the run in wall time; the game's clock follows the wall clock.
  local until=$((SECONDS + secs * 9 / 10))
  while kill -0 $pid 2>/dev/null && ((SECONDS < until)); do sleep 0.5; done
  kill -0 $pid 2>/dev/null && rollup=$(cat /proc/$pid/smaps_rollup 2>/dev/null || true)
  wait $pid || true
  local line
  line=$(grep '^frame-stats:' "$dir/err" | tail -1 || true)
  rm -rf "$dir"
  [[ -n $line && -n $rollup ]] || { echo "failed"; return; }
  local peak
  peak=$(echo "$line" | tr ' ' '\n' | awk -F= '$1 == "peak-rss-kb" {print $2}')
  echo "$rollup" | awk -v peak="$peak" '
    /^Rss:/ {rss = $2} /^Anonymous:/ {anon = $2}
    END {printf "%.1f %.1f %.1f %.1f\n", peak / 1024, rss / 1024, anon / 1024, (rss - anon) / 1024}'
}

# A warm-up run of each build leaves its program cache, as a player's first launch does.
warm() {  # binary folder
  mkdir -p "$2"
  cp "$work/save" "$2/LocalFileName"
  DISPLAY=$display SDL_AUDIODRIVER=dummy taskset -c "$cores" "$1" --width "$width" --height "$height" \
    --seconds 2 --data-dir "$2" >/dev/null 2>&1 || true
}
warm "$game" "$work/warm-game"
[[ -n $baseline ]] && warm "$baseline" "$work/warm-baseline"

echo "memory after ${seconds} s, ${printers} printers, ${size}, cores ${cores}: peak / resident / anonymous / files, MB"
for ((i = 1; i <= runs; ++i)); do
  if [[ -n $baseline ]]; then
    r=$(run "$baseline" "$seconds" "$work/warm-baseline")
    echo "baseline run $i: $r"
    echo "$r" >>"$work/baseline.txt"
  fi
  r=$(run "$game" "$seconds" "$work/warm-game")
  echo "game     run $i: $r"
  echo "$r" >>"$work/game.txt"
done
for who in baseline game; do
  [[ -f $work/$who.txt ]] || continue
  printf '%-8s median: peak %s, resident %s, anonymous %s, files %s\n' "$who" \
    "$(column_median 1 <"$work/$who.txt")" "$(column_median 2 <"$work/$who.txt")" \
    "$(column_median 3 <"$work/$who.txt")" "$(column_median 4 <"$work/$who.txt")"
done
