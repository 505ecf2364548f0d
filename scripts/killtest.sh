#!/usr/bin/env bash
# Kill test: starts the game headless N times (default 20) on one data folder, winning levels through
# the real input (the developer key C), earning money and saving, and kills it with SIGKILL at a
# random moment each time. After every kill: each stored value is the one the game last reported as
# stored or the one it was writing, the preference database passes PRAGMA integrity_check, the next
# start reads back exactly what was found on disk, and no temporary file of an earlier run is left.
# Usage: scripts/killtest.sh [N] [path/to/flightlines]. On failure the data folder is kept.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-20}"
bin="${2:-$root/build/default/flightlines}"
[ -x "$bin" ] || bash "$root/scripts/build.sh" default --target flightlines
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
command -v sqlite3 >/dev/null || { echo "killtest: needs the sqlite3 command (scripts/install-deps.sh)" >&2; exit 1; }

work="$(mktemp -d)"
data="$work/data"
mkdir -p "$data"
trap 'echo "killtest: stopped by a failing command at line $LINENO; kept $work" >&2' ERR
fail() {
  echo "killtest: FAILED after kill $run: $*" >&2
  echo "killtest: data folder and logs kept in $work" >&2
  exit 1
}

# What must be on disk: the values the last check found.
level=0 high=0 money=0 save=0
allowed=()  # pids whose temporary files may still be there
query() { sqlite3 -batch -noheader "$work/check/prefs.db" "$1"; }
stored_int() {
  local v
  v="$(query "SELECT value FROM prefs WHERE key = '$1'")"
  echo "${v:-0}"
}

for run in $(seq 1 "$runs"); do
  out="$work/run-$run.out"
  "$bin" --headless --data-dir "$data" --monkey 2000000000 --monkey-wins --seed "$run" >"$out" 2>"$work/run-$run.err" &
  pid=$!
  # Somewhere between just after the start and well into the winning.
  sleep "0.$(printf '%03d' $(( RANDOM % 900 + 20 )))"
  if ! kill -KILL "$pid" 2>/dev/null; then
    wait "$pid" || true
    fail "the game ended by itself before the kill: $(tail -n 3 "$work/run-$run.err" "$out")"
  fi
  wait "$pid" 2>/dev/null || true

  # The start must have read back exactly what the previous check found on disk.
  if start="$(grep -m1 '^progress start ' "$out")"; then
    expected="progress start level=$level high=$high money=$money save=$save"
    [ "$start" = "$expected" ] || fail "the game started from \"$start\", expected \"$expected\""
  fi
  if grep -q '^\[error\]' "$work/run-$run.err"; then fail "errors logged: $(grep -m3 '^\[error\]' "$work/run-$run.err")"; fi

  # The last values the game reported as stored; the next write of each is allowed too.
  last() { { grep -o "^progress.* $1=[0-9-]*\|^progress $1=[0-9-]*" "$out" || true; } | tail -n 1 | sed "s/.*$1=//"; }
  p_level="$(last level)"; p_level="${p_level:-$level}"
  p_money="$(last money)"; p_money="${p_money:-$money}"
  p_save="$(last save)"; p_save="${p_save:-$save}"

  rm -rf "$work/check" && mkdir -p "$work/check"
  cp "$data/prefs.db" "$work/check/" 2>/dev/null || fail "prefs.db is missing"
  [ -f "$data/prefs.db-wal" ] && cp "$data/prefs.db-wal" "$work/check/"
  integrity="$(query 'PRAGMA integrity_check' 2>&1)" || fail "sqlite3 cannot read the database: $integrity"
  [ "$integrity" = ok ] || fail "integrity_check says: $integrity"
  s_level="$(stored_int CurrentLevel)"
  s_high="$(stored_int HighScoreLevel)"
  s_money="$(query "SELECT CAST(value AS INTEGER) FROM prefs WHERE key = 'PlayerMoney'")"; s_money="${s_money:-0}"
  s_save=0
  file="$data/Scriptables/monkey-progress"
  if [ -f "$file" ]; then
    # One string record: the header, the text and the message end (0x0B) as its last byte.
    [ "$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')" = 0b ] || fail "the save file does not end its record"
    s_save="$({ grep -ao '"Count":[0-9]*' "$file" || true; } | sed 's/.*://')"
    [ -n "$s_save" ] || fail "the save file holds no count: $(od -c "$file" | head -n 3)"
  fi

  within() { [ "$2" = "$3" ] || [ "$2" = "$(( $3 + 1 ))" ] || fail "$1 is $2 on disk, expected $3 or $(( $3 + 1 ))"; }
  within CurrentLevel "$s_level" "$p_level"
  within PlayerMoney "$s_money" "$p_money"
  within save "$s_save" "$p_save"
  # The high score follows the level in a second write.
  [ "$s_high" = "$s_level" ] || [ "$s_high" = "$(( s_level - 1 ))" ] || fail "HighScoreLevel $s_high, CurrentLevel $s_level"
  level=$s_level high=$s_high money=$s_money save=$s_save

  # Temporary files: only those of runs since the last one that saved may still be there.
  if grep -q '^progress save=' "$out"; then allowed=("$pid"); else allowed+=("$pid"); fi
  for tmp in "$data"/Scriptables/*.tmp-*; do
    [ -e "$tmp" ] || continue
    owner="$(basename "$tmp" | sed 's/.*\.tmp-\([0-9]*\)-.*/\1/')"
    [[ " ${allowed[*]} " == *" $owner "* ]] || fail "temporary file $tmp of an earlier run is still there"
  done
  echo "killtest: kill $run: level $level, money $money, save $save"
done

# A run that ends by itself leaves no temporary file at all.
"$bin" --headless --data-dir "$data" --monkey 40 --monkey-wins --seed 0 >"$work/last.out" 2>"$work/last.err" ||
  fail "the last run failed: $(tail -n 3 "$work/last.out")"
if ls "$data"/Scriptables/*.tmp-* >/dev/null 2>&1; then fail "temporary files left: $(ls "$data"/Scriptables)"; fi
rm -rf "$work"
echo "killtest: $runs kills, every stored value was the old or the new one"
