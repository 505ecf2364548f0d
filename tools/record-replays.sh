#!/usr/bin/env bash
# Records the bot wins kept as replay fixtures in tests/game/bot/replays. Run it after a deliberate change
# to the levels, the scenes or their UI, when the fixtures no longer replay to their recorded result.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=./build/default/flightlines
out=tests/game/bot/replays
# level seed
for pair in "1 3" "4 11"; do
  set -- $pair
  data=$(mktemp -d)
  "$bin" --headless --autoplay --levels 1 --level "$1" --seed "$2" --data-dir "$data" \
    --record "$out/level$1-win.replay" 2>/dev/null | tail -n 2
  rm -rf "$data"
done
