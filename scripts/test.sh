#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
# With CI=true, and when time allows, the tests run once more under ASan+UBSan (leak check on) and
# once more built with clang.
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
    # Leaks count as failures; lsan.supp names only the system's GL driver libraries.
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
      UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan
  else
    echo "== ASan+UBSan pass left out: ${elapsed}s already spent"
  fi
  # The clang pass (about 10 minutes on two cores) runs only while well inside CI's 90 minutes.
  elapsed=$(( $(date +%s) - start ))
  if [ "$elapsed" -lt 3000 ]; then
    echo "== clang pass"
    bash scripts/build.sh clang
    ctest --preset clang
  else
    echo "== clang pass left out: ${elapsed}s already spent"
  fi
  # Package, kill test, monkey and fuzzers (about 20 minutes on two cores; the fuzzers go first when late).
  elapsed=$(( $(date +%s) - start ))
  if [ "$elapsed" -lt 4800 ]; then
    [ "$elapsed" -lt 3900 ] || export FL_NO_FUZZ=1
    bash scripts/reliability.sh 100
  else
    echo "== reliability checks left out: ${elapsed}s already spent"
  fi
fi
