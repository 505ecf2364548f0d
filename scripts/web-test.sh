#!/usr/bin/env bash
# Plays the web build (scripts/web-build.sh) in headless Chromium: the Idle screen shows (screenshot
# build-web/idle.png), ?autoplay=1 lets the bot win level 1 (its sound starting with a click), a reload
# keeps the progress, landscape fits (build-web/landscape.png). Fails on any console error or uncaught
# exception of the page, and on timeouts (web/test_page.py).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-web"
[ -s "$out/index.html" ] && [ -s "$out/index.wasm" ] || { echo "web-test: no web build in $out: run scripts/web-build.sh" >&2; exit 1; }

. "$root/scripts/lib/apt-install.sh"
apt_install_missing web-test chromium chromium-driver >&2

port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out" >"$out/http-server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html', timeout=1)" 2>/dev/null && break
  sleep 0.1
done

python3 "$root/web/test_page.py" --url "http://127.0.0.1:$port/" --build "$out"
