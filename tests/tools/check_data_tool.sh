#!/usr/bin/env bash
# The data tool's command line: dump and build give back the same bytes, check's verdicts and
# exit codes, build's errors, and that dumps are plain JSON other programs read.
# Usage: check_data_tool.sh PATH/TO/tovik-data SOURCE_ROOT
set -u
TOOL=$1
ROOT=$2
WORK=$(mktemp -d /tmp/tovik-data.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }

# run EXPECTED_STATUS ARGS...: runs the tool, output in $WORK/out and $WORK/err.
run() {
    local expected=$1
    shift
    "$TOOL" "$@" > "$WORK/out" 2> "$WORK/err"
    local status=$?
    if [ "$status" -eq "$expected" ]; then pass "exit $status: $*"; else fail "exit $status, expected $expected: $*"; cat "$WORK/err"; fi
}
has() { # has FILE TEXT
    if grep -qF -- "$2" "$WORK/$1"; then pass "$1 has: $2"; else fail "$1 lacks: $2"; cat "$WORK/$1"; fi
}
is_json() {
    if python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$1"; then pass "$1 is JSON"; else fail "$1 is not JSON"; fi
}
same() {
    if cmp -s "$1" "$2"; then pass "$2 is byte for byte $1"; else fail "$2 differs from $1"; fi
}

run 2
has err "usage: tovik-data dump FILE"

# The game's options file round trip.
run 0 dump "$ROOT/game/Data/Game/Options.state"
cp "$WORK/out" "$WORK/options.json"
is_json "$WORK/options.json"
run 0 build "$WORK/options.json" "$WORK/Options.state"
same "$ROOT/game/Data/Game/Options.state" "$WORK/Options.state"
run 0 check "$WORK/Options.state"
has out "Options.state: fine: a state file of 2 entries"

# A hand-written document with odd strings, nested tables and a non-finite number.
cat > "$WORK/odd.json" <<'EOJ'
{"format": "state", "entries": [
  {"key": "caf\u00e9 \udcff\u0000end", "String": "line\nbreak \"quoted\" \ud83d\ude00"},
  {"key": "inf", "Number": "0x7ff0000000000000"},
  {"key": "t", "Table": [{"key": "flag", "Boolean": true, "byte": 7}, {"key": "e", "Table": []}]}
]}
EOJ
run 0 build "$WORK/odd.json" "$WORK/odd.state"
run 0 dump "$WORK/odd.state"
cp "$WORK/out" "$WORK/odd2.json"
is_json "$WORK/odd2.json"
run 0 build "$WORK/odd2.json" "$WORK/odd2.state"
same "$WORK/odd.state" "$WORK/odd2.state"
has odd2.json '"byte": 7'
run 0 check "$WORK/odd.state"
has out "fine: a state file of 5 entries"

# A broken map: check says where, dump refuses, both exit 1.
printf '\xd0\x31\x22\x13\x01\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00' > "$WORK/level.map"
run 1 check "$WORK/level.map"
has out "level.map: byte 8: the width is zero (the engine refuses it: \"Width cannot be zero.\")"
run 1 dump "$WORK/level.map"
if [ -s "$WORK/out" ]; then fail "dump of a broken file printed"; else pass "dump of a broken file printed nothing"; fi

# Build errors name the line and column, and leave no file behind.
printf '{"format": "map",\n "width": 2, ]\n' > "$WORK/bad.json"
run 1 build "$WORK/bad.json" "$WORK/bad.map"
has err "bad.json: line 2, column 14: expected a member name in quotes, found ']'"
if [ -e "$WORK/bad.map" ]; then fail "a failed build wrote its output"; else pass "a failed build wrote nothing"; fi
run 2 check "$WORK/missing.state"
has err "missing.state: couldn't be opened."

if [ "$FAILURES" -ne 0 ]; then echo "$FAILURES failure(s)"; exit 1; fi
echo "all passed"
