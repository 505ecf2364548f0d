#!/usr/bin/env bash
# Renders the gallery offscreen into docs/screenshots/: the start screen (through the game's own
# --screenshot option), then a path being drawn, planes in flight, a crash, the win and the lose
# screen, each at a portrait and a landscape size. Needs a built tree (cmake --preset default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
out=docs/screenshots
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

for size in portrait:540x960 landscape:1280x720; do
  name=${size%%:*}
  wh=${size#*:}
  rm -rf "$data"/*
  "$build/flightlines" --size "$wh" --frames 40 --screenshot "$out/0-idle-$name.png" --data-dir "$data/idle" >/dev/null
  "$build/flightlines_gallery" --size "$wh" --out "$out" --suffix "$name" --data-dir "$data/gallery" >/dev/null
done
ls -l "$out"
