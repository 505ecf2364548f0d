#!/usr/bin/env bash
# The reliability checks, each bounded in time: the .deb installs into a scratch root and runs; the
# kill test (N kills, default 100); the monkey (200,000 frames, under ASan when build/asan has the game);
# the fuzzers (60 s each, when clang is there and FL_NO_FUZZ is not set). Fails on the first that fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kills="${1:-100}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
frames="${FL_MONKEY_FRAMES:-200000}"

echo "== package"
timeout 900 bash "$root/scripts/package.sh"

echo "== kill test ($kills kills)"
timeout 900 bash "$root/scripts/killtest.sh" "$kills"

bin="$root/build/asan/flightlines"
[ -x "$bin" ] || bin="$root/build/default/flightlines"
echo "== monkey ($frames frames, $(basename "$(dirname "$bin")") build)"
data="$(mktemp -d)"
# A small quarantine keeps ASan's own holding of freed memory inside the monkey's memory bound.
ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=32" LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp" \
  timeout 1500 "$bin" --headless --data-dir "$data" --monkey "$frames" --seed "${FL_MONKEY_SEED:-1}"
rm -rf "$data"

if [ -n "${FL_NO_FUZZ:-}" ]; then
  echo "== fuzzers left out (FL_NO_FUZZ)"
elif command -v clang++ >/dev/null && [ -n "$(ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null)" ]; then
  echo "== fuzzers"
  timeout 2400 bash "$root/scripts/fuzz.sh" "${FL_FUZZ_SECONDS:-60}"
else
  echo "== fuzzers left out: no clang with libFuzzer"
fi
