#!/usr/bin/env bash
# The game's window beside a stock engine's: the peer scene in ../shared/peers/godot (ten lit,
# rotating cubes in Debian's godot3) and the game's workshop, on one Xvfb display and the
# same pinned cores, run in turn (peer, game, baseline, peer, game, ...) so that all meet the
# same load on a machine shared with other work. Frames are counted as the screen sees them:
# bench/swapstamp (built beside the game, build/release/bench/swapstamp.so) is preloaded into
# every process and stamps each swap of a drawn frame, so a pass of the game's loop that drew
# nothing counts for nothing, and the peer's boot splash is left out. Prints, at each printer
# count, the medians over the runs of new frames shown a second, the median and 99th
# percentile of the gap between shown frames, CPU per shown frame, and game/peer; then the
# time to the first frame of the scene on screen and the peak resident memory; then the CPU
# per second of an open window at rest (1 printer), beside --baseline-game when one is given.
#
#   bench/WindowVsPeer.sh [--game PATH] [--baseline-game PATH] [--peer DIR] [--cores 6,7]
#       [--size 540x960] [--runs 3] [--seconds 15] [--printers "1 10 50"] [--quality auto]
#       [--idle-seconds 20] [--idle-cores all] [--idle-saver] [--game-max-fps N] [--no-peer]
#       [--swapstamp PATH]
# --baseline-game runs that build too, in turn with the game, in the timed runs and at rest.
# --no-peer leaves the peer out (a game against its baseline only).
# --idle-saver adds runs at rest with the game's battery saver on, measured from 13 s, once
# the window has been left alone for the 10 s the saver waits (the runs last that much longer).
# --quality none passes no --quality (for builds from before the option).
# The game paces its frames to the display's 60 Hz; the peer, without vertical sync under Xvfb,
# draws as fast as it can. --game-max-fps 500 lets the game's timed runs draw back to back too
# (its quality still fitted to 60 Hz), so that the frame times compare what a frame costs.
#
# Needs Xvfb and godot3 (installed here with apt-get when missing; only this benchmark uses
# it). CPU per shown frame counts all threads of the process between its first and its last
# shown frame (the swaps), divided by the frames between them.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source=window-common.sh
source "$here/window-common.sh"
game="$root/build/release/spoolhaven"
baseline=""
peer="$root/../shared/peers/godot"
[[ -d $peer ]] || peer="/work/shared/peers/godot"
cores="6,7"
size="540x960"
runs=3
seconds=15
printers="1 10 50"
quality="auto"
quality_args() { [[ $quality == none ]] || echo "--quality $quality"; }
idle=20
idle_cores=all  # the window at rest runs unpinned by default, as a player's does
idle_saver=0
max_fps=""
peer_runs=1
swapstamp="$root/build/release/bench/swapstamp.so"
while [[ $# -gt 0 ]]; do
  case $1 in
    --game) game=$2 ;;
    --baseline-game) baseline=$2 ;;
    --peer) peer=$2 ;;
    --cores) cores=$2 ;;
    --size) size=$2 ;;
    --runs) runs=$2 ;;
    --seconds) seconds=$2 ;;
    --printers) printers=$2 ;;
    --quality) quality=$2 ;;
    --idle-seconds) idle=$2 ;;
    --idle-cores) idle_cores=$2 ;;
    --idle-saver) idle_saver=1; shift; continue ;;
    --game-max-fps) max_fps=$2 ;;
    --no-peer) peer_runs=0; shift; continue ;;
    --swapstamp) swapstamp=$2 ;;
    *) echo "WindowVsPeer: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
width=${size%x*}
height=${size#*x}

if ! command -v godot3 >/dev/null; then
  echo "WindowVsPeer: installing godot3 (the peer engine)" >&2
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends godot3 >/dev/null ||
    { "${sudo_cmd[@]}" apt-get update -q >/dev/null &&
      DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends godot3 >/dev/null; }
fi
for tool in Xvfb godot3 taskset; do
  command -v $tool >/dev/null || { echo "WindowVsPeer: $tool is missing" >&2; exit 1; }
done
[[ -x $game ]] || { echo "WindowVsPeer: no game at $game (cmake --build --preset release)" >&2; exit 1; }
[[ -f $peer/project.godot ]] || { echo "WindowVsPeer: no peer project in $peer" >&2; exit 1; }
[[ -f $swapstamp ]] || { echo "WindowVsPeer: no $swapstamp (cmake --build --preset release --target swapstamp)" >&2; exit 1; }

start_display WindowVsPeer

# One run's figures from swapstamp's line: "fps gap-median gap-p99 cpu-per-shown-frame
# first-frame peak-mb empty-passes", the last two filled in by the caller.
swap_figures() {  # file
  local line
  line=$(grep '^swap-stats:' "$1" | grep -v ' frames=0' | tail -1 || true)
  [[ -n $line ]] || return 1
  echo "$line" | awk '{
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    printf "%s %s %s %s %s", v["fps"], v["gap-median-ms"], v["gap-p99-ms"], v["cpu-per-frame-ms"], v["first-swap-ms"] }'
}

# One game run: prints "fps gap-median gap-p99 cpu-per-frame first-frame peak-mb empty-passes-a-second".
run_game() {  # binary printers seconds [extra args...]
  local binary=$1 count=$2 secs=$3
  shift 3
  local dir="$work/data-$RANDOM$RANDOM"
  mkdir -p "$dir"
  workshop_save "$count" >"$dir/LocalFileName"
  [[ -d $work/warm/program-cache ]] && cp -r "$work/warm/program-cache" "$dir/"
  DISPLAY=$display SPOOLHAVEN_FRAME_STATS=1 SDL_AUDIODRIVER=dummy SWAPSTAMP_OUT="$dir/swaps" LD_PRELOAD="$swapstamp" \
    taskset -c "$cores" "$binary" --width "$width" --height "$height" --seconds "$secs" --data-dir "$dir" \
    --script "$work/close.txt" "$@" >/dev/null 2>"$dir/err" || true
  local swaps stats
  swaps=$(swap_figures "$dir/swaps" || true)
  stats=$(grep '^frame-stats:' "$dir/err" | tail -1 || true)
  rm -rf "$dir"
  [[ -n $swaps ]] || { echo "failed"; return; }
  # The peak memory and the passes that drew nothing come from the game's own line (builds
  # from before it counted them print none: "-").
  echo "$swaps $(echo "$stats" | awk '{
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    empty = ("empty-passes" in v && v["wall-ms"] > 0) ? sprintf("%.1f", v["empty-passes"] * 1000 / v["wall-ms"]) : "-"
    printf "%.1f %s", ("peak-rss-kb" in v) ? v["peak-rss-kb"] / 1024 : 0, empty }')"
}

# One peer run: the same figures as run_game. Its first swap is Godot's boot splash, shown
# before the scene is loaded; the scene's frames are the swaps after it.
run_peer() {
  local log="$work/peer-$RANDOM.log" swaps="$work/peer-swaps-$RANDOM"
  DISPLAY=$display SWAPSTAMP_OUT="$swaps" SWAPSTAMP_SKIP=1 LD_PRELOAD="$swapstamp" taskset -c "$cores" \
    godot3 --path "$peer" --resolution "$size" --audio-driver Dummy >"$log" 2>&1 &
  local pid=$! rss=0
  while kill -0 $pid 2>/dev/null; do
    local m
    m=$(awk '/^VmHWM/ {print $2}' /proc/$pid/status 2>/dev/null || true)
    [[ -n $m ]] && rss=$m
    sleep 0.05
  done
  wait $pid || true
  local figures
  figures=$(swap_figures "$swaps" || true)
  rm -f "$log" "$swaps"
  [[ -n $figures ]] || { echo "failed"; return; }
  echo "$figures $(awk -v r="$rss" 'BEGIN { printf "%.1f", r / 1024 }') -"
}

# CPU per second of any build of the game at rest, read from /proc between 4 s after the
# start (start-up done) and its end, so that builds which report no CPU time compare too.
run_idle() {  # binary seconds [extra args...]; BATTERY_SAVER=1 turns the game's saver on
  local binary=$1 secs=$2 from=4
  shift 2
  local dir="$work/idle-$RANDOM$RANDOM"
  mkdir -p "$dir"
  workshop_save 1 >"$dir/LocalFileName"
  if [[ -n ${BATTERY_SAVER:-} ]]; then
    printf '{"ints":{"SettingsBatterySaver":1}}' >"$dir/preferences.json"
    from=13
    secs=$((secs + from - 4))
  fi
  [[ -d $work/warm/program-cache ]] && cp -r "$work/warm/program-cache" "$dir/"
  local pin=()
  [[ $idle_cores != all ]] && pin=(taskset -c "$idle_cores")
  DISPLAY=$display SDL_AUDIODRIVER=dummy "${pin[@]}" "$binary" --width "$width" --height "$height" \
    --seconds "$secs" --data-dir "$dir" --script "$work/close.txt" "$@" >/dev/null 2>&1 &
  local pid=$! start cpu0="" t0="" cpu1="" t1="" ticks now
  ticks=$(getconf CLK_TCK)
  start=$(date +%s.%N)
  while kill -0 $pid 2>/dev/null; do
    now=$(date +%s.%N)
    local c
    c=$(awk '{print $14 + $15}' /proc/$pid/stat 2>/dev/null || true)
    if [[ -n $c ]]; then
      if [[ -z $cpu0 ]] && awk -v n="$now" -v s="$start" -v f="$from" 'BEGIN { exit !(n - s >= f) }'; then cpu0=$c; t0=$now; fi
      cpu1=$c; t1=$now
    fi
    sleep 0.1
  done
  wait $pid || true
  rm -rf "$dir"
  [[ -n $cpu0 ]] || { echo "failed"; return; }
  awk -v a="$cpu0" -v b="$cpu1" -v t0="$t0" -v t1="$t1" -v k="$ticks" 'BEGIN {
    if (t1 - t0 < 1) { print "failed"; exit } printf "%.1f\n", (b - a) * 1000 / k / (t1 - t0) }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }

echo "game: $game ($quality${max_fps:+, at most $max_fps frames a second})   baseline: ${baseline:-none}   peer: $peer   cores: $cores   size: $size   display: $display"
echo "runs: $runs, alternated (peer, game, baseline) at every printer count; game runs ${seconds}s each, the peer 600 frames"
echo "load when starting: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# Warm-up: compiles the game's programs into a cache the timed runs start from.
mkdir -p "$work/warm"
workshop_save 1 >"$work/warm/LocalFileName"
cold=$(DISPLAY=$display SWAPSTAMP_OUT="$work/warm/swaps" LD_PRELOAD="$swapstamp" SDL_AUDIODRIVER=dummy taskset -c "$cores" \
  "$game" --width "$width" --height "$height" --seconds 0 --data-dir "$work/warm" $(quality_args) >/dev/null 2>&1
  sed -n 's/.*first-swap-ms=\([0-9.]*\).*/\1/p' "$work/warm/swaps" | tail -1 || true)

for p in $printers; do : >"$work/game-$p"; : >"$work/peer-$p"; : >"$work/base-$p"; done
for r in $(seq "$runs"); do
  for p in $printers; do
    [[ $peer_runs == 1 ]] && run_peer >>"$work/peer-$p"
    run_game "$game" "$p" "$seconds" $(quality_args) ${max_fps:+--max-fps "$max_fps"} >>"$work/game-$p"
    [[ -n $baseline ]] && run_game "$baseline" "$p" "$seconds" $(quality_args) ${max_fps:+--max-fps "$max_fps"} >>"$work/base-$p"
  done
done

# "a / b / c" of the medians of column C in the files that hold runs.
medians() {  # column format files...
  local c=$1 f=$2 out="" m
  shift 2
  for file in "$@"; do
    [[ -s $file ]] || continue
    m=$(column_median "$c" <"$file")
    out+="${out:+ / }$(printf "$f" "$m")"
  done
  echo "$out"
}
spread() {  # column file: the lowest and highest of the runs
  awk -v c="$1" '$1 != "failed" {print $c}' "$2" | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END { if (NR) printf "%s-%s", lo, hi }'
}
cols="game${baseline:+ / baseline}$( ((peer_runs)) && echo " / peer" || true)"
printf '| printers | new frames a second, %s | p50 gap, ms | p99 gap, ms | CPU per shown frame, ms | CPU per frame game/peer | passes that drew nothing a second, %s |\n' "$cols" "game${baseline:+ / baseline}"
printf '|---|---|---|---|---|---|---|\n'
for p in $printers; do
  files=("$work/game-$p")
  [[ -n $baseline ]] && files+=("$work/base-$p")
  [[ $peer_runs == 1 ]] && files+=("$work/peer-$p")
  gc=$(column_median 4 <"$work/game-$p")
  pc=$([[ $peer_runs == 1 ]] && column_median 4 <"$work/peer-$p" || echo 0)
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$p" "$(medians 1 %.1f "${files[@]}")" "$(medians 2 %.1f "${files[@]}")" \
    "$(medians 3 %.1f "${files[@]}")" "$(medians 4 %.2f "${files[@]}")" "$(ratio "$gc" "$pc")" \
    "$(awk '$1 != "failed" {print $7}' "$work/game-$p" | median)${baseline:+ / $(awk '$1 != "failed" {print $7}' "$work/base-$p" | median)}"
done
echo
echo "spread of the game's runs (lowest-highest): $(for p in $printers; do printf '%s printers: fps %s, p99 %s ms, CPU %s ms; ' "$p" "$(spread 1 "$work/game-$p")" "$(spread 3 "$work/game-$p")" "$(spread 4 "$work/game-$p")"; done)"
[[ -n $baseline ]] && echo "spread of the baseline's runs: $(for p in $printers; do printf '%s printers: fps %s, p99 %s ms, CPU %s ms; ' "$p" "$(spread 1 "$work/base-$p")" "$(spread 3 "$work/base-$p")" "$(spread 4 "$work/base-$p")"; done)"
all_game=$(cat "$work"/game-*)
gf=$(column_median 5 <<<"$all_game")
first="first frame of the scene on screen (exec to its swap, warm program cache): game $(printf %.0f "$gf") ms"
if [[ -n $baseline ]]; then
  bf=$(cat "$work"/base-* | column_median 5)
  first+=", baseline $(printf %.0f "$bf") ms"
fi
if [[ $peer_runs == 1 ]]; then
  pf=$(cat "$work"/peer-* | column_median 5)
  first+=", peer $(printf %.0f "$pf") ms, game/peer $(ratio "$gf" "$pf")"
fi
echo "$first (game cold cache: ${cold:-?} ms)"
[[ $peer_runs == 1 ]] && printf 'peak resident memory: peer %.1f MB' "$(cat "$work"/peer-* | column_median 6)"
for p in $printers; do
  printf '; game, %s printers, %ss: %.1f MB' "$p" "$seconds" "$(column_median 6 <"$work/game-$p")"
done
echo

# At rest: one printer, nothing else moving, 60 Hz display (--idle-seconds 0 leaves it out).
[[ $idle -gt 0 ]] || { echo "load when done: $(cut -d' ' -f1-3 /proc/loadavg)"; exit 0; }
: >"$work/idle-game"; : >"$work/idle-base"; : >"$work/idle-saver"
for r in $(seq "$runs"); do
  run_idle "$game" "$idle" $(quality_args) >>"$work/idle-game"
  [[ -n $baseline ]] && run_idle "$baseline" "$idle" >>"$work/idle-base"
  [[ $idle_saver == 1 ]] && BATTERY_SAVER=1 run_idle "$game" "$idle" $(quality_args) >>"$work/idle-saver"
done
gi=$(column_median 1 <"$work/idle-game")
if [[ -n $baseline ]]; then
  bi=$(column_median 1 <"$work/idle-base")
  printf 'open window at rest, 1 printer, cores %s: game %.0f ms CPU per second; baseline (%s) %.0f ms; %s less\n' \
    "$idle_cores" "$gi" "$baseline" "$bi" "$(ratio "$bi" "$gi")"
else
  printf 'open window at rest, 1 printer, cores %s: game %.0f ms CPU per second\n' "$idle_cores" "$gi"
fi
if [[ $idle_saver == 1 ]]; then
  si=$(column_median 1 <"$work/idle-saver")
  printf 'the same with the battery saver on, from 13 s: game %.0f ms CPU per second' "$si"
  [[ -n $baseline ]] && printf '; %s less than the baseline' "$(ratio "$bi" "$si")"
  echo
fi
echo "load when done: $(cut -d' ' -f1-3 /proc/loadavg)"
