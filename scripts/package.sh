#!/usr/bin/env bash
# Builds the game, packs it as a .deb, unpacks that into a scratch root and runs the installed game
# from there for a few headless frames. It must find the assets it was installed with.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/default"
bash "$root/scripts/build.sh" default --target flightlines
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls -t "$build"/flightlines_*.deb | head -n 1)"
echo "package: $deb"
dpkg-deb -I "$deb" | grep -E '^ (Depends|Recommends):'

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
for f in usr/bin/flightlines usr/share/flightlines/build.json usr/share/applications/flightlines.desktop \
         usr/share/icons/hicolor/128x128/apps/flightlines.png; do
  [ -e "$scratch/root/$f" ] || { echo "package: $f is missing from the package" >&2; exit 1; }
done
grep -q '^Exec=flightlines$' "$scratch/root/usr/share/applications/flightlines.desktop"

log="$scratch/run.log"
if ! FLIGHTLINES_ASSETS= "$scratch/root/usr/bin/flightlines" --headless --frames 10 --data-dir "$scratch/data" >"$log" 2>&1; then
  cat "$log" >&2
  echo "package: the installed game failed" >&2
  exit 1
fi
# The build tree is still here, so say which folder the game took its assets from.
if ! grep -qF "Assets: $scratch/root/usr/share/flightlines" "$log"; then
  cat "$log" >&2
  echo "package: the installed game did not use its installed assets" >&2
  exit 1
fi
if grep -q '^\[error\]' "$log"; then
  cat "$log" >&2
  echo "package: the installed game logged errors" >&2
  exit 1
fi
echo "package: installed into a scratch root and ran 10 headless frames from there"
