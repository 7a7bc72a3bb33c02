#!/usr/bin/env bash
# Builds every phone screen from the package (tarvessa --dump-screen ID, ID 0 to the last) and fails when
# the screen check finds fault with one or a widget path does not resolve:
#   tests/e2e/check-screens.sh BIN_DIR
# Prints a line a faulty screen with what the check found; exit status 0 when every screen is whole.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
[ $# -eq 1 ] || { echo "usage: $0 BIN_DIR" >&2; exit 2; }
game="$(cd "$1" && pwd)/host/tarvessa"
[ -x "$game" ] || { echo "screens: $game is not built" >&2; exit 2; }
# The host names the range of screen ids when asked for one past it.
last="$("$game" --assets "$root/assets" --dump-screen 100000 2>&1 | sed -n 's/.*phone screens are 0 to \([0-9]*\).*/\1/p')"
[ -n "$last" ] || { echo "screens: the host did not name its screen range" >&2; exit 2; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
faulty=0
for id in $(seq 0 "$last"); do
  status=0
  "$game" --assets "$root/assets" --dump-screen "$id" >"$out" 2>/dev/null || status=$?
  if [ "$status" -ne 0 ] || ! grep -qx 'check: whole' "$out"; then
    faulty=$((faulty + 1))
    echo "screens: screen $id (exit $status):"
    sed -n '/^check:/,$p' "$out" | sed 's/^/  /'
  fi
done
echo "screens: $((last + 1)) screens built, $faulty with faults"
[ "$faulty" -eq 0 ]
