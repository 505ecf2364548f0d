#!/usr/bin/env bash
# Installs what is needed, builds and starts the game. Arguments go to the game.
# Without a display: run it under Xvfb (xvfb-run -a scripts/play.sh) or render
# offscreen (SDL_VIDEODRIVER=offscreen scripts/play.sh --screenshot shot.png --frames 120).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh default
exec build/default/flightlines "$@"
