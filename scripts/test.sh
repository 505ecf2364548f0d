#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
# With CI=true, and when time allows, the tests run once more under ASan+UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash scripts/install-deps.sh
bash scripts/build.sh default
# No display is needed: rendering tests use SDL's offscreen driver.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ctest --preset default

# Every level file must load cleanly and be solved by the level bot in the real game (bounded).
echo "== Level validation"
timeout 120 ./build/default/flightlines --validate-levels

if [ "${CI:-}" = "true" ] || [ "${FL_ASAN:-}" = "1" ]; then
  elapsed=$(( $(date +%s) - start ))
  # Leave the sanitizer run out when the first pass already took a large share of CI's time.
  if [ "$elapsed" -lt 1500 ] || [ "${FL_ASAN:-}" = "1" ]; then
    echo "== ASan+UBSan pass"
    bash scripts/build.sh asan
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan
  else
    echo "== ASan+UBSan pass left out: ${elapsed}s already spent"
  fi
fi
