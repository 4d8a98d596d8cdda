#!/bin/sh
# The timed rewards across two launches a day apart, on the headless host:
#   docs/examples/rewards-next-day.sh [path/to/spoolhaven]
# The first launch claims day 1 and opens the golden printer's first prize; the second,
# 26 hours later, is paid two hours of offline earnings and offered day 2.
set -eu
game=${1:-build/debug/spoolhaven}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

"$game" --headless --data-dir "$data" --now 2026-12-23T09:00:00 --script /dev/stdin <<'SCRIPT'
# day 1 is offered at the first launch
tap Canvas/Windows/DailyReward/Panel/Body/Tiles/Row0/Tile0
tap Canvas/Windows/DailyRewardClaimed/Panel/Body/Ok
# a new game's first golden-printer prize is ready after a few seconds
wait 4
tap Canvas/BottomBar/GoldenPrinterButton
tap Canvas/Windows/GoldenPrinter/Panel/Body/Claim
state
quit
SCRIPT

"$game" --headless --data-dir "$data" --now 2026-12-24T11:00:00 --script /dev/stdin <<'SCRIPT'
# 26 hours later: the offline-earnings window first, the daily window (day 2) behind it;
# the opened prize is still opened ("Restart"), not offered again
state
tap Canvas/Windows/OfflineEarnings/Panel/Body/Ok
tap Canvas/Windows/DailyReward/Panel/Body/Tiles/Row0/Tile1
quit
SCRIPT
