#!/usr/bin/env bash
# Plays every road of tests/e2e/chain twice, each from the state the road before it (or the road it
# branches off) leaves, by hand:
# both runs of a road must give one digest and every scene dump must match its golden file.
#   tests/e2e/check-all.sh BIN_DIR
# Prints a line a road and exits non-zero at the first road that breaks or differs (its output follows).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -eq 1 ] || { echo "usage: $0 BIN_DIR" >&2; exit 2; }
bin="$(cd "$1" && pwd)" || exit 2
state="$(mktemp -d)"
trap 'rm -rf "$state"' EXIT
# Each road starts from the state of the road it names (a third word) or else of the line above.
while read -r road before; do
  from=()
  [ -n "$before" ] && from=(--from "$state/$before")
  if out="$("$here/road.sh" "$bin" --check "${from[@]}" --keep "$state/$road" "$here/$road.road" 2>&1 </dev/null)"; then
    echo "check-all: $road: $(echo "$out" | grep -o 'digest [0-9a-f]*' | tail -1)"
  else
    echo "check-all: $road broke or differs"
    echo "$out"
    exit 1
  fi
done < <(awk '!/^#/ && NF { print $1, (NF >= 3 ? $3 : last); last = $1 }' "$here/chain")
