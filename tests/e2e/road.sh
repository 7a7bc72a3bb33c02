#!/usr/bin/env bash
# Plays a road (host/RoadScript.h) headless against a fresh loopback game server, as a new device.
#
#   tests/e2e/road.sh BIN_DIR [ROAD]            one run: prints the scene changes, each server command with
#                                               its result code, a summary and the road's digest
#   tests/e2e/road.sh BIN_DIR --check [ROAD]    two runs: the digests must match and each run's scene dumps
#                                               must match tests/e2e/golden/ (the e2e test)
#   tests/e2e/road.sh BIN_DIR --update [ROAD]   one run whose scene dumps replace tests/e2e/golden/
#
# BIN_DIR is a build folder (build/ci, build/dev). ROAD defaults to tests/e2e/first-session.road. The
# digest covers what must not change from run to run: the scene changes and the commands with their
# result codes, in order (no times, ports or request numbers). Exit status: 0 when the road was played
# (and checked), 1 when it broke or a check failed, 2 for bad arguments.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 BIN_DIR [--check|--update] [ROAD]" >&2; exit 2; }
bin="$(cd "$1" && pwd)" || exit 2
shift
mode=play
case "${1:-}" in --check | --update) mode="${1#--}"; shift ;; esac
road="${1:-$here/first-session.road}"
golden="$here/golden"
server="$bin/server/tarvessa-server"
game="$bin/host/tarvessa"
for program in "$server" "$game"; do
  [ -x "$program" ] || { echo "road: $program is not built" >&2; exit 2; }
done
work="$(mktemp -d)"
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; [ -n "${ROAD_KEEP:-}" ] || rm -rf "$work"' EXIT

# play RUN: one run into $work/RUN/ (game.out, server.log, dumps/, digest); status of the game.
play() {
  local dir="$work/$1" status=0
  mkdir -p "$dir/dumps" "$dir/writable"
  "$server" --assets "$root/assets" --config "$root/config/tarvessa.json" --port-file "$dir/port" >"$dir/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 200); do
    [ -s "$dir/port" ] || ! kill -0 "$server_pid" 2>/dev/null && break
    sleep 0.05
  done
  if [ ! -s "$dir/port" ]; then
    echo "road: the loopback game server did not start: $(tail -1 "$dir/server.log")" >&2
    exit 1
  fi
  "$game" --assets "$root/assets" --config "$root/config/tarvessa.json" --writable "$dir/writable" \
    --server "http://127.0.0.1:$(cat "$dir/port")/" --road "$road" --dump-dir "$dir/dumps" \
    --log "$dir/game.log" >"$dir/game.out" 2>&1 || status=$?
  # The server prints a request once it has been answered; give the last one a moment.
  sleep 0.3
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
  grep '^road: ' "$dir/game.out"
  local failed
  failed="$(grep -vc ' result 0$' "$dir/commands")"
  echo "road: summary: $(grep -c '^scene ' "$dir/game.out") scene changes, $(wc -l <"$dir/commands") commands" \
    "($failed not result 0), $(ls "$dir/dumps" | wc -l) scene dumps, digest $(cat "$dir/digest")"
}

status=0
play first || status=1
report first
if [ "$status" -ne 0 ]; then
  echo "road: broken (ROAD_KEEP=1 keeps the run's folder, with the screen as it stood in dumps/broken.txt;"
  echo "  the game's log: the last lines)"
  tail -20 "$work/first/game.log" 2>/dev/null | sed 's/^/  /'
  exit 1
fi

case "$mode" in
  update)
    rm -rf "$golden"
    mkdir -p "$golden"
    cp "$work/first/dumps/"* "$golden/"
    echo "road: $(ls "$golden" | wc -l) golden scene dumps written to $golden"
    ;;
  check)
    play second || { report second; echo "road: the second run broke"; exit 1; }
    if ! cmp -s "$work/first/digest" "$work/second/digest"; then
      echo "road: the second run's digest differs:"
      diff <({ grep '^scene ' "$work/first/game.out"; cat "$work/first/commands"; }) \
        <({ grep '^scene ' "$work/second/game.out"; cat "$work/second/commands"; }) | head -40
      status=1
    fi
    for run in first second; do
      if ! diff -r -u "$golden" "$work/$run/dumps" >"$work/$run.diff"; then
        echo "road: the $run run's scene dumps differ from $golden (regenerate: tests/e2e/road.sh BIN_DIR --update):"
        head -80 "$work/$run.diff"
        status=1
      fi
    done
    [ "$status" -eq 0 ] && echo "road: checked: two runs, one digest, every scene dump as its golden file"
    ;;
esac
exit "$status"
