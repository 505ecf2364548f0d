#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan in build/fuzz and runs each for SECONDS
# (default 60). New inputs go to build/fuzz/corpus/<target>; the committed seeds in tests/fuzz/corpus
# (and the shipped scenes and levels, and the recorded replays) are read, never written. An input that breaks a
# target is saved as build/fuzz/findings/<target>-crash-* and the script fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$root/build/fuzz"

# -O1 with line tables keeps the sanitizer build quick to compile and its reports readable. The
# function check is left out: clang 14 cannot emit it for coroutines.
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer -O1 -gline-tables-only"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DFL_BUILD_FUZZ=ON -DFL_BUILD_TESTS=OFF -DFL_BUILD_BENCH=OFF -DFL_BUILD_APP=OFF \
  "-DCMAKE_C_FLAGS=$sanitize" "-DCMAKE_CXX_FLAGS=$sanitize -fno-sanitize-recover=undefined" >/dev/null
cmake --build "$build" --target fuzzers -j "$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The targets write files on every input; a memory-backed folder keeps syncs from slowing them down.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
mkdir -p "$build/findings"
failed=()
for target in fuzz_save_file fuzz_scene_file fuzz_prefs fuzz_replay_file; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  seeds=("$root/tests/fuzz/corpus/$target")
  case "$target" in
    fuzz_scene_file) seeds+=("$root/assets/scenes" "$root/assets/levels" "$root/assets/prefabs") ;;
    fuzz_replay_file) [ -d "$root/tests/game/bot/replays" ] && seeds+=("$root/tests/game/bot/replays") ;;
  esac
  echo "== $target for ${seconds}s"
  if ! "$build/tests/fuzz/$target" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -max_len=16384 \
       -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/findings/$target-" >"$build/$target.log" 2>&1; then
    tail -n 40 "$build/$target.log"
    failed+=("$target")
  else
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$build/$target.log" | tail -n 2 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${failed[*]} found a fault; inputs kept in $build/findings:" >&2
  ls -1 "$build/findings" >&2
  exit 1
fi
echo "fuzz: no fault found"
