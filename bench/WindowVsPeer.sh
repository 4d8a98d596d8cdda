#!/usr/bin/env bash
# The game's window beside a stock engine's: the peer scene in ../shared/peers/godot (ten lit,
# rotating cubes in Debian's godot3) and the game's workshop, on one Xvfb display and the
# same pinned cores, run in turn (peer, game, peer, game, ...) so that both meet the same
# load on a machine shared with other work. Prints, at each printer count, the medians over
# the runs of frame time (median and 99th percentile) and CPU per frame, and game/peer; then
# the time to the first frame and peak resident memory; then the CPU per second of an open
# window at rest (1 printer), beside the same figure of --baseline-game when one is given.
#
#   bench/WindowVsPeer.sh [--game PATH] [--baseline-game PATH] [--peer DIR] [--cores 6,7]
#       [--size 540x960] [--runs 3] [--seconds 15] [--printers "1 10 50"] [--quality auto]
#       [--idle-seconds 20] [--idle-cores all] [--idle-saver] [--game-max-fps N]
# --idle-saver adds runs at rest with the game's battery saver on, measured from 13 s, once
# the window has been left alone for the 10 s the saver waits (the runs last that much longer).
# --quality none passes no --quality (for builds from before the option).
# The game paces its frames to the display's 60 Hz; the peer, without vertical sync under Xvfb,
# draws as fast as it can. --game-max-fps 500 lets the game's timed runs draw back to back too
# (its quality still fitted to 60 Hz), so that the frame times compare what a frame costs.
#
# Needs Xvfb and godot3 (installed here with apt-get when missing; only this benchmark uses
# it). CPU per frame counts all threads of the process from the end of its first frame to its
# exit: the game reports it itself (SPOOLHAVEN_FRAME_STATS), the peer's is read from /proc
# when it prints its first frame and again as it ends. Each game run starts from a fresh data
# folder holding the save and the program cache of a warm-up run, as a player's second launch.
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

start_display WindowVsPeer

# One game run: prints "median p99 cpu-per-frame first-frame peak-mb cpu-per-second".
run_game() {  # binary printers seconds [extra args...]
  local binary=$1 count=$2 secs=$3
  shift 3
  local dir="$work/data-$RANDOM$RANDOM"
  mkdir -p "$dir"
  workshop_save "$count" >"$dir/LocalFileName"
  [[ -d $work/warm/program-cache ]] && cp -r "$work/warm/program-cache" "$dir/"
  DISPLAY=$display SPOOLHAVEN_FRAME_STATS=1 SDL_AUDIODRIVER=dummy taskset -c "$cores" "$binary" --width "$width" \
    --height "$height" --seconds "$secs" --data-dir "$dir" --script "$work/close.txt" "$@" >/dev/null 2>"$dir/err" || true
  local line
  line=$(grep '^frame-stats:' "$dir/err" | tail -1 || true)
  rm -rf "$dir"
  [[ -n $line ]] || { echo "failed"; return; }
  echo "$line" | awk '{
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    cpu = ("cpu-ms" in v) ? v["cpu-ms"] : -1
    wall = ("wall-ms" in v && v["wall-ms"] > 0) ? v["wall-ms"] : 1
    printf "%s %s %.3f %s %.1f %.1f\n", v["median-ms"], v["p99-ms"], (v["frames"] > 0 && cpu >= 0) ? cpu / v["frames"] : -1,
      v["first-frame-ms"], v["peak-rss-kb"] / 1024, (cpu >= 0) ? cpu / wall * 1000 : -1 }'
}

# One peer run: the same figures as run_game.
run_peer() {
  local log="$work/peer-$RANDOM.log"
  DISPLAY=$display taskset -c "$cores" godot3 --path "$peer" --resolution "$size" --audio-driver Dummy >"$log" 2>&1 &
  local pid=$! at_first="" last="" rss=0 ticks
  ticks=$(getconf CLK_TCK)
  while kill -0 $pid 2>/dev/null; do
    if [[ -r /proc/$pid/stat ]]; then
      # A process that is ending may answer with nothing; the last answer stands.
      local c m
      c=$(awk '{print $14 + $15}' /proc/$pid/stat 2>/dev/null || true)
      m=$(awk '/^VmHWM/ {print $2}' /proc/$pid/status 2>/dev/null || true)
      [[ -n $c ]] && last=$c
      [[ -n $m ]] && rss=$m
      [[ -z $at_first ]] && grep -q first_frame_ms "$log" && at_first=$last
    fi
    sleep 0.05
  done
  wait $pid || true
  local stats first
  stats=$(grep 'peer-stats:' "$log" | tail -1 || true)
  first=$(awk '/first_frame_ms/ {print $2}' "$log" | tail -1)
  rm -f "$log"
  [[ -n $stats && -n $at_first ]] || { echo "failed"; return; }
  echo "$stats" | awk -v cpu=$(((last - at_first) * 1000 / ticks)) -v first="$first" -v rss="${rss:-0}" '{
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    printf "%s %s %.3f %s %.1f 0\n", v["median-ms"], v["p99-ms"], cpu / v["frames"], first, rss / 1024 }'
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

echo "game: $game ($quality${max_fps:+, at most $max_fps frames a second})   peer: $peer   cores: $cores   size: $size   display: $display"
echo "runs: $runs, alternated (peer then game) at every printer count; game runs ${seconds}s each, the peer 600 frames"
echo "load when starting: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# Warm-up: compiles the game's programs into a cache the timed runs start from.
mkdir -p "$work/warm"
workshop_save 1 >"$work/warm/LocalFileName"
cold=$(DISPLAY=$display SPOOLHAVEN_FRAME_STATS=1 SDL_AUDIODRIVER=dummy taskset -c "$cores" "$game" --width "$width" \
  --height "$height" --seconds 0 --data-dir "$work/warm" $(quality_args) 2>&1 >/dev/null |
  sed -n 's/.*first-frame-ms=\([0-9.]*\).*/\1/p' | tail -1)

for p in $printers; do : >"$work/game-$p"; : >"$work/peer-$p"; done
for r in $(seq "$runs"); do
  for p in $printers; do
    run_peer >>"$work/peer-$p"
    run_game "$game" "$p" "$seconds" $(quality_args) ${max_fps:+--max-fps "$max_fps"} >>"$work/game-$p"
  done
done

printf '| printers | frame median game / peer | ratio | p99 game / peer | ratio | CPU per frame game / peer | ratio |\n'
printf '|---|---|---|---|---|---|---|\n'
for p in $printers; do
  gm=$(column_median 1 <"$work/game-$p"); pm=$(column_median 1 <"$work/peer-$p")
  g9=$(column_median 2 <"$work/game-$p"); p9=$(column_median 2 <"$work/peer-$p")
  gc=$(column_median 3 <"$work/game-$p"); pc=$(column_median 3 <"$work/peer-$p")
  printf '| %s | %.1f / %.1f ms | %s | %.1f / %.1f ms | %s | %.1f / %.1f ms | %s |\n' "$p" "$gm" "$pm" "$(ratio "$gm" "$pm")" \
    "$g9" "$p9" "$(ratio "$g9" "$p9")" "$gc" "$pc" "$(ratio "$gc" "$pc")"
done
all_game=$(cat "$work"/game-*)
all_peer=$(cat "$work"/peer-*)
gf=$(column_median 4 <<<"$all_game"); pf=$(column_median 4 <<<"$all_peer")
echo
printf 'first frame (exec to first frame, warm program cache): game %.0f ms, peer %.0f ms, %s (game cold cache: %s ms)\n' \
  "$gf" "$pf" "$(ratio "$gf" "$pf")" "${cold:-?}"
printf 'peak resident memory: peer %.1f MB' "$(column_median 5 <<<"$all_peer")"
for p in $printers; do
  printf '; game, %s printers, %ss: %.1f MB' "$p" "$seconds" "$(column_median 5 <"$work/game-$p")"
done
echo

# At rest: one printer, nothing else moving, 60 Hz display.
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
