#!/usr/bin/env bash
# Builds the game as a web page into build-web/ (index.html, index.js, index.wasm, index.data):
# the libraries first (scripts/web-deps.sh, cached), then the game with Emscripten, Release (-O3, no
# debug info). Prints the download sizes, raw and gzip -9. Serve the folder over http to play it
# (scripts/web-test.sh does, in headless Chromium).
#   FL_JOBS  parallel compile jobs (default 5)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Emscripten's JS optimiser needs acorn, which Debian keeps where only Debian's own node looks.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

prefix="$(bash scripts/web-deps.sh | tail -n 1)"
[ -f "$prefix/lib/pkgconfig/sdl2.pc" ] || { echo "web-build: the web libraries are missing in \"$prefix\"" >&2; exit 1; }
# The fonts the page carries (the text cache's paths); the desktop build has them already.
. scripts/lib/apt-install.sh
apt_install_missing web-build fonts-dejavu-core >&2

mkdir -p build-web
# Quiet when it works; the whole output when it does not.
if ! emcmake cmake --preset web -DFL_WEB_DEPS_PREFIX="$prefix" >build-web/configure.log 2>&1; then
  cat build-web/configure.log >&2
  echo "web-build: configuring the web build failed (build-web/configure.log)" >&2
  exit 1
fi
cmake --build --preset web -j "${FL_JOBS:-5}"

out="$root/build-web"
for f in index.html index.js index.wasm index.data; do
  [ -s "$out/$f" ] || { echo "web-build: $out/$f was not made" >&2; exit 1; }
done
size() { stat -c %s "$1"; }
gz() { gzip -9 -c "$1" | wc -c; }
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1048576 }'; }
total_raw=0; total_gz=0
echo "web-build: $out"
for f in index.wasm index.data index.js index.html; do
  r=$(size "$out/$f"); g=$(gz "$out/$f")
  total_raw=$((total_raw + r)); total_gz=$((total_gz + g))
  printf '  %-11s %10d bytes (%s)   gzip -9: %10d bytes (%s)\n' "$f" "$r" "$(mb "$r")" "$g" "$(mb "$g")"
done
printf '  %-11s %10d bytes (%s)   gzip -9: %10d bytes (%s)\n' "all" "$total_raw" "$(mb "$total_raw")" "$total_gz" "$(mb "$total_gz")"
