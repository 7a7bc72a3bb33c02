#!/usr/bin/env bash
# Plays a road (host/RoadScript.h) headless against a loopback game server, as one device.
#
#   tests/e2e/road.sh BIN_DIR [MODE] [--from DIR] [--keep DIR] [ROAD]
#
#   MODE (none)     one run: prints the scene changes, each server command with its result code, a summary
#                   and the road's digest
#   --check         two runs, each from the same start: the digests must match and each run's scene dumps
#                   must match the road's golden dumps
#   --check-once    one run whose scene dumps must match the golden dumps (the chained roads in CI)
#   --update        one run whose scene dumps replace the golden dumps (none are written when the run fails,
#                   as it does once the screen check fails roads; its "screen:" lines say what it found)
#   --from DIR      start from the state kept in DIR (--keep of the road before); DIR is left as it was
#   --keep DIR      leave the state the (first) run ends with in DIR, for the next road
#   --pictures DIR  also draw each dumped screen: DIR gets the (first) run's pictures, NN-CLASS.png beside
#                   the dump of the same name (and broken.png where the road broke)
#
# BIN_DIR is a build folder (build/ci, build/dev). ROAD defaults to tests/e2e/first-session.road. A state is
# the loopback server's accounts file (accounts.json) and each device's writable folder (devices/NAME/).
# The roads a player takes after the first session are listed in tests/e2e/chain with the device that
# plays each and, for a road that branches off, the road whose end state it starts from; a road named there
# without --from is played from the state the roads before it leave (they are played first, once each,
# unchecked). A road in no chain line is played by device a from nothing.
# A chain line's fourth word names a recipe of tools/road_state/make_state.py: the road starts from the
# state it branches off with that recipe's runs played on it against the server's wire form (a full town,
# every town won, drinks held), made afresh each time the road is played. A road with a
# tests/e2e/NAME.check is held to it after each run: the script gets the accounts file the run started
# from and the one it ended with, and the run's scene dumps, and fails the road when the server's record
# is not what the screens showed.
# The first road's golden dumps are tests/e2e/golden/*.txt, any other road's tests/e2e/golden/NAME/.
# The server's clock stands at one time (ROAD_TIME, seconds since 1970) so dates and days are the same
# on every run. ROAD_SERVER_ARGS adds options of the server's (a --fault to play a road against a server that
# refuses, fails or times out, by hand). The digest covers what must not change from run to run: the scene changes and the
# commands with their result codes, in order (no times, ports or request numbers). Exit status: 0 when
# the road was played (and checked), 1 when it broke or a check failed, 2 for bad arguments.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
usage="usage: $0 BIN_DIR [--check|--check-once|--update] [--from DIR] [--keep DIR] [--pictures DIR] [ROAD]"
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
bin="$(cd "$1" && pwd)" || exit 2
shift
mode=play
from=""
keep=""
pictures=""
while [ $# -gt 0 ]; do
  case "$1" in
    --check | --check-once | --update) mode="${1#--}"; shift ;;
    --from) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; from="$2"; shift 2 ;;
    --keep) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; keep="$2"; shift 2 ;;
    --pictures) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; pictures="$2"; shift 2 ;;
    --*) echo "$usage" >&2; exit 2 ;;
    *) break ;;
  esac
done
road="${1:-$here/first-session.road}"
[ -f "$road" ] || { echo "road: no road file $road" >&2; exit 2; }
name="$(basename "$road" .road)"
if [ "$name" = first-session ]; then golden="$here/golden"; else golden="$here/golden/$name"; fi
time="${ROAD_TIME:-1800000000}"
server="$bin/server/tarvessa-server"
game="$bin/host/tarvessa"
for program in "$server" "$game"; do
  [ -x "$program" ] || { echo "road: $program is not built" >&2; exit 2; }
done
if [ -n "$from" ] && [ ! -d "$from" ]; then
  echo "road: no state in $from (play the road before it with --keep $from)" >&2
  exit 2
fi

# The chain line of a road: "NAME DEVICE [FROM]", and the roads before it: the road it starts from (FROM,
# else the line above) and that road's own, in the order they are played.
chain_device() { awk -v n="$1" '!/^#/ && $1 == n { print $2; exit }' "$here/chain"; }
chain_from() { awk -v n="$1" '!/^#/ && NF { if ($1 == n) { print (NF >= 3 ? $3 : last); exit } last = $1 }' "$here/chain"; }
# A road whose chain line has a fourth word starts from its start state with that recipe of
# tools/road_state/make_state.py played on it (runs the game would send, by the server's own rules).
chain_recipe() { awk -v n="$1" '!/^#/ && $1 == n && NF >= 4 { print $4; exit }' "$here/chain"; }
chain_before() {
  local from
  from="$(chain_from "$1")"
  [ -n "$from" ] || return 0
  chain_before "$from"
  echo "$from"
}
device="$(chain_device "$name")"
in_chain="$device"
device="${device:-a}"
case "$device" in *[!a-z0-9]* | "") echo "road: bad device '$device' in $here/chain" >&2; exit 2 ;; esac

work="$(mktemp -d)"
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; [ -n "${ROAD_KEEP:-}" ] || rm -rf "$work"' EXIT

# play RUN ROAD DEVICE START: one run into $work/RUN/ (game.out, server.log, dumps/, digest, state/) from the
# state in START (empty: none); status of the game.
play() {
  local dir="$work/$1" road="$2" device="$3" start="$4" status=0
  mkdir -p "$dir/dumps"
  if [ -n "$start" ]; then cp -a "$start" "$dir/state"; else mkdir -p "$dir/state"; fi
  mkdir -p "$dir/state/devices/$device"
  "$server" --assets "$root/assets" --config "$root/config/tarvessa.json" --accounts "$dir/state/accounts.json" \
    --time "$time" --port-file "$dir/port" ${ROAD_SERVER_ARGS:-} >"$dir/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 200); do
    [ -s "$dir/port" ] || ! kill -0 "$server_pid" 2>/dev/null && break
    sleep 0.05
  done
  if [ ! -s "$dir/port" ]; then
    echo "road: the loopback game server did not start: $(tail -1 "$dir/server.log")" >&2
    exit 1
  fi
  "$game" --assets "$root/assets" --config "$root/config/tarvessa.json" --writable "$dir/state/devices/$device" \
    --server "http://127.0.0.1:$(cat "$dir/port")/" --road "$road" --dump-dir "$dir/dumps" \
    ${pictures:+--pictures} --log "$dir/game.log" >"$dir/game.out" 2>&1 || status=$?
  # The pictures go beside the dumps, not among the files checked against the golden ones.
  mkdir -p "$dir/pictures"
  find "$dir/dumps" -maxdepth 1 -name '*.png' -exec mv {} "$dir/pictures/" \;
  # The server prints a request once it has been answered; it prints the rest as it ends.
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  server_pid=""
  sed -n 's/^request [0-9]* \(.*\) result \(-\{0,1\}[0-9]*\)$/command \1 result \2/p' "$dir/server.log" \
    >"$dir/commands"
  { grep '^scene ' "$dir/game.out"; cat "$dir/commands"; } | sha256sum | cut -d' ' -f1 >"$dir/digest"
  return "$status"
}

# report RUN: what the run did, for a person.
report() {
  local dir="$work/$1"
  grep '^scene ' "$dir/game.out" | sed 's/^/  /'
  # Runs of one command (the master-data download) are folded into one line with a count.
  uniq -c "$dir/commands" | sed 's/^ *\([0-9]*\) \(.*\)/  \2 (x\1)/; s/ (x1)$//'
  grep -E '^(screen|road): ' "$dir/game.out"
  local failed
  failed="$(grep -vc ' result 0$' "$dir/commands")"
  echo "road: summary: $(grep -c '^scene ' "$dir/game.out") scene changes, $(wc -l <"$dir/commands") commands" \
    "($failed not result 0), $(ls "$dir/dumps" | wc -l) scene dumps, digest $(cat "$dir/digest")"
}

# broken RUN: where the run stopped.
broken() {
  echo "road: broken in $2 (ROAD_KEEP=1 keeps the run's folder $work/$1, with the screen as it stood"
  echo "  in dumps/broken.txt; the game's log: the last lines)"
  tail -20 "$work/$1/game.log" 2>/dev/null | sed 's/^/  /'
}

# A chained road without a start: the roads before it, once each, from nothing.
start="$from"
if [ -z "$from" ] && [ -n "$in_chain" ]; then
  for before in $(chain_before "$name"); do
    echo "road: first $before (as device $(chain_device "$before"))"
    if ! play "before-$before" "$here/$before.road" "$(chain_device "$before")" "$start"; then
      report "before-$before"
      broken "before-$before" "$here/$before.road"
      exit 1
    fi
    start="$work/before-$before/state"
  done
fi

recipe="$(chain_recipe "$name")"
if [ -n "$recipe" ]; then
  echo "road: the start state made by the recipe $recipe"
  if ! python3 "$root/tools/road_state/make_state.py" --device "$device" --time "$time" "$bin" "${start:-$work/none}" \
    "$work/made" "$recipe" >"$work/made.out" 2>&1; then
    tail -20 "$work/made.out"
    echo "road: the recipe $recipe could not make the start state"
    exit 1
  fi
  tail -1 "$work/made.out"
  start="$work/made"
fi

# record RUN: the road's own look at the server's record (tests/e2e/NAME.check, when there is one): the
# accounts file it started from and ended with, and the run's scene dumps.
record() {
  local check="$here/$name.check" before="$work/empty.json"
  [ -f "$check" ] || return 0
  [ -n "$start" ] && [ -f "$start/accounts.json" ] && before="$start/accounts.json"
  [ -f "$before" ] || echo '{"accounts": []}' >"$before"
  python3 "$check" "$before" "$work/$1/state/accounts.json" "$work/$1/dumps"
}

status=0
play first "$road" "$device" "$start" || status=1
report first
[ -n "${ROAD_KEEP:-}" ] && echo "road: kept $work (first/dumps/: the scenes the road waited for, as text;" \
  "first/state/: the accounts and device folders it ended with; first/game.log, first/server.log)"
if [ -n "$pictures" ]; then
  mkdir -p "$pictures"
  find "$pictures" -maxdepth 1 -type f -name '*.png' -delete
  cp "$work/first/pictures/"*.png "$pictures/" 2>/dev/null
  echo "road: $(find "$pictures" -name '*.png' | wc -l) pictures of the screens in $(cd "$pictures" && pwd)"
fi
if [ "$status" -ne 0 ]; then
  broken first "$road"
  exit 1
fi
if ! record first; then
  echo "road: the server's record is not what the road shows ($here/$name.check)"
  exit 1
fi
if [ -n "$keep" ]; then
  rm -rf "$keep"
  mkdir -p "$(dirname "$keep")"
  cp -a "$work/first/state" "$keep"
fi

# compare RUN: the run's scene dumps against the golden ones.
compare() {
  # The road's own files only: the first road's folder holds the other roads' folders too.
  mkdir -p "$work/golden"
  find "$golden" -maxdepth 1 -type f -name '*.txt' -exec cp {} "$work/golden/" \; 2>/dev/null
  if ! diff -r -u "$work/golden" "$work/$1/dumps" >"$work/$1.diff"; then
    echo "road: the $1 run's scene dumps differ from $golden (regenerate: tests/e2e/road.sh BIN_DIR --update $road):"
    head -80 "$work/$1.diff"
    return 1
  fi
}

case "$mode" in
  update)
    mkdir -p "$golden"
    # Only this road's dumps: the other roads' folders below the first road's stay.
    find "$golden" -maxdepth 1 -type f -name '*.txt' -delete
    cp "$work/first/dumps/"* "$golden/"
    echo "road: $(ls "$golden"/*.txt | wc -l) golden scene dumps written to $golden"
    ;;
  check-once)
    compare first || status=1
    [ "$status" -eq 0 ] && echo "road: checked: every scene dump as its golden file"
    ;;
  check)
    play second "$road" "$device" "$start" || { report second; echo "road: the second run broke"; exit 1; }
    record second || { echo "road: the second run's record is not what the road shows"; status=1; }
    if ! cmp -s "$work/first/digest" "$work/second/digest"; then
      echo "road: the second run's digest differs:"
      diff <({ grep '^scene ' "$work/first/game.out"; cat "$work/first/commands"; }) \
        <({ grep '^scene ' "$work/second/game.out"; cat "$work/second/commands"; }) | head -40
      status=1
    fi
    for run in first second; do compare "$run" || status=1; done
    [ "$status" -eq 0 ] && echo "road: checked: two runs, one digest, every scene dump as its golden file"
    ;;
esac
exit "$status"
