#!/bin/sh
# The README's pictures of the saves window and of an import's preview, at 540x960:
#   docs/examples/readme-saves-screenshots.sh [path/to/spoolhaven]
# A workshop of three printers with four backups made by --export at their own times (the
# rotation's three and the one the last import kept), and another workshop's code in exports/
# for "Open file" to preview.
set -eu
game=${1:-build/release/spoolhaven}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

record() {
  printf '{"musicVolume":1.0,"vibration":true,"upgradesLevels":["Printing Speed:%s","Filament Type:%s","Filament Length:%s","Profit:%s","Number Of Printers:3","Speed Of Sale:%s"],"currentLevel":%s,"currentCoins":%s,"currentGems":%s,"currentMergeObjects":[1,1,2],"currentMergeLevel":%s}' "$@"
}
mkdir -p "$work/data/backups" "$work/data/exports" "$work/other"
for backup in "day 2026-12-22T18:04:00 12.5" "hour 2026-12-23T16:58:00 204.75" \
              "recent 2026-12-23T17:52:00 296.4" "before-import 2026-12-23T17:40:00 288.1"; do
  set -- $backup
  mkdir -p "$work/$1"
  record 4 1 3 2 2 3 "$3" 5 2 >"$work/$1/LocalFileName"
  "$game" --export "$work/data/backups/$1.txt" --data-dir "$work/$1" --now "$2" >/dev/null
done
record 4 1 3 2 2 3 331 5 2 >"$work/data/LocalFileName"
echo '{"secondsPlayed":420,"sales":35,"firstLaunch":"2026-12-22T18:00:00"}' >"$work/data/statistics.json"
record 14 2 9 6 5 7 51674.52 12 3 >"$work/other/LocalFileName"
"$game" --export "$work/data/exports/spoolhaven-20261223-175900.txt" --data-dir "$work/other" \
  --now 2026-12-23T18:05:00 >/dev/null

xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --data-dir "$work/data" --now 2026-12-23T18:00:00 \
  --quality high --width 540 --height 960 --script /dev/stdin <<'SCRIPT'
tap Canvas/Windows/DailyReward/Panel/Close
tap Canvas/TopBar/SettingsButton
tap Canvas/Windows/Settings/Panel/Body/SavesButton
tap Canvas/Windows/Saves/Panel/Body/Export/Code
wait 1
screenshot docs/screenshots/saves.png
tap Canvas/Windows/Saves/Panel/Body/Import/File
wait 1
screenshot docs/screenshots/import-preview.png
quit
SCRIPT
