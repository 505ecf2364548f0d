#!/usr/bin/env bash
# Writes the small seed corpus under tests/fuzz/corpus (committed; run again only to change it).
# Needs the sqlite3 command.
set -euo pipefail
export LC_ALL=C
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/corpus"
mkdir -p "$out/fuzz_save_file" "$out/fuzz_scene_file" "$out/fuzz_prefs" "$out/fuzz_replay_file"

# A replay with every kind of record (the recorded wins in tests/game/bot/replays are read as well).
printf 'flightlines-replay 1\nseed 7\nscene scenes/Startup.scene.json\nstart CurrentLevel 2\nframe 0.016666668\ndown 0 270.5 480.25\nframe 0.016666668 3\nframe 0.016666668\nmove 271 481\nup 0 271 481\ntbegin 1 10 20\ntmove 1 11 21\ntend 1 11 21\ntcancel 2 1 2\nkeydown 12\nkeyup 12\naxis 0 0.5\nresult won 3\nend\n' >"$out/fuzz_replay_file/all-records.replay"

# A save file: header, object string with a 7-bit length, the JSON text, message end.
record() {
  local text="$1" n=${#1} len=""
  while [ "$n" -ge 128 ]; do len+=$(printf '\\x%02x' $(( (n & 127) | 128 ))); n=$(( n >> 7 )); done
  len+=$(printf '\\x%02x' "$n")
  printf '\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00\x06\x01\x00\x00\x00'
  printf "$len"
  printf '%s' "$text"
  printf '\x0b'
}
probe='{"Count":-41,"Flag":false,"Numbers":[7,8,9],"Offset":{"x":-0.5,"y":1e-07,"z":300000000.0},"Speed":0.1,"State":5,"Text":"line\nquote\" ✈","Tuning":{"Label":"tuned","Steps":11}}'
record "$probe" >"$out/fuzz_save_file/probe.sav"
record '{}' >"$out/fuzz_save_file/empty-object.sav"
record "{\"Text\":\"$(printf 'x%.0s' $(seq 1 200))\"}" >"$out/fuzz_save_file/two-byte-length.sav"
printf '%s' "$probe" >"$out/fuzz_save_file/probe.json"
printf '%s' '{"Count":1e40,"Speed":-1e39,"Numbers":[2147483648],"State":99}' >"$out/fuzz_save_file/out-of-range.json"

# Scenes and prefabs beyond the shipped ones: references, nesting with overrides, a bare object.
cat >"$out/fuzz_scene_file/refs.scene.json" <<'JSON'
{"objects":[{"name":"A","id":1,"components":[{"type":"Transform","fields":{"m_LocalPosition":{"x":1,"y":2,"z":3}}}],
  "children":[{"name":"B","id":2,"tag":"Plane","layer":3,"active":false}]},
 {"name":"C","components":[{"type":"GameManager","fields":{"CurrentLevel":{"ref":2}}}]}]}
JSON
cat >"$out/fuzz_scene_file/nested.prefab.json" <<'JSON'
{"root":{"name":"Holder","children":[{"prefab":{"asset":"prefabs/FinishLine.prefab.json"},"name":"F2"}]}}
JSON

# Preference databases as the store writes them: one folded into the file, one with a live log.
# The first two bytes of a prefs input give the database's length; the log follows it.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sql="PRAGMA page_size=512; PRAGMA journal_mode=WAL;
CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);
INSERT INTO prefs VALUES ('CurrentLevel',1,7),('HighScoreLevel',1,9),('PlayerMoney',2,12.5),('_HapticsOn',1,0),('level_progress',3,'3');"
sqlite3 "$work/a.db" "$sql" >/dev/null
pack() {
  local db="$1" wal="$2" n
  n=$(stat -c %s "$db")
  printf "$(printf '\\x%02x\\x%02x' $((n & 255)) $((n >> 8)))"
  cat "$db"
  [ -n "$wal" ] && cat "$wal"
  return 0
}
pack "$work/a.db" "" >"$out/fuzz_prefs/folded.bin"
# Copies taken while a connection holds the log open, so the log is still there.
sqlite3 "$work/b.db" "$sql" >/dev/null
sqlite3 "$work/b.db" <<SQL >/dev/null
PRAGMA wal_autocheckpoint=0;
INSERT OR REPLACE INTO prefs VALUES ('CurrentLevel',1,8),('_SoundOn',1,1);
.shell cp "$work/b.db" "$work/b-copy.db"; cp "$work/b.db-wal" "$work/b-copy.db-wal"
SQL
pack "$work/b-copy.db" "$work/b-copy.db-wal" >"$out/fuzz_prefs/with-log.bin"
ls -l "$out"/*
