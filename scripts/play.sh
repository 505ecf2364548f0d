#!/usr/bin/env bash
# Installs what is needed, builds the game alone (no tests, no benchmarks) and starts it. Arguments go
# to the game and relative paths in them (--screenshot shot.png) are taken from the caller's folder.
# Without a display: run it under Xvfb (xvfb-run -a scripts/play.sh) or render
# offscreen (SDL_VIDEODRIVER=offscreen scripts/play.sh --screenshot shot.png --frames 120).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" default --target flightlines
exec "$root/build/default/flightlines" "$@"
