# Shared by the window benchmarks (sourced): a private Xvfb display and scratch folder, the
# save they start the game from, and medians of their runs.

# start_display NAME: makes $work, a scratch folder, and starts Xvfb on a free display named
# in $display; both go when the script exits. Writes $work/close.txt, the script that shows
# the workshop as the player sees it, with today's reward window closed.
start_display() {
  local name=$1 n
  work=$(mktemp -d "/tmp/spoolhaven-$name-XXXXXX")
  # Xvfb picks a free display itself and says which (two benchmarks started together would
  # otherwise both take the first free number, and the first to end would close the other's).
  Xvfb -displayfd 3 -screen 0 1080x1920x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for n in $(seq 100); do
    [[ -s $work/display ]] && break
    kill -0 $xvfb 2>/dev/null || break
    sleep 0.1
  done
  [[ -s $work/display ]] || { echo "$name: Xvfb did not start" >&2; kill $xvfb 2>/dev/null; rm -rf "$work"; exit 1; }
  display=":$(head -1 "$work/display")"
  trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
  printf 'tap Canvas/Windows/DailyReward/Panel/Close\n' >"$work/close.txt"
}

workshop_save() {  # printers
  printf '{"musicVolume":1.0,"vibration":true,"upgradesLevels":["Printing Speed:10","Filament Type:2","Filament Length:6","Profit:5","Number Of Printers:%d","Speed Of Sale:5"],"currentLevel":3,"currentCoins":0.0,"currentGems":0,"currentMergeObjects":[],"currentMergeLevel":2}' "$1"
}

# Numbers on standard input, one a line; "nan" when there are none.
median() { sort -g | awk '{a[NR] = $1} END { if (NR == 0) print "nan"; else print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }
# Column C of run lines, those of failed runs left out.
column_median() { awk -v c="$1" '$1 != "failed" {print $c}' | median; }
