#!/usr/bin/env bash
# Regenerates the golden scene dumps of every road in tests/e2e/chain, each from the state the road before
# it (or the road it branches off) leaves:  tests/e2e/update-all.sh BIN_DIR [FIRST]  (FIRST: start at that road, from the states a run
# before kept in BIN_DIR/e2e-state/). Review with git diff tests/e2e/golden/ before committing.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 BIN_DIR [FIRST]" >&2; exit 2; }
bin="$(cd "$1" && pwd)" || exit 2
state="$bin/e2e-state"
first="${2:-}"
started=""
[ -z "$first" ] && started=1
# Each road starts from the state of the road it names (a third word) or else of the line above.
while read -r road before; do
  [ "$road" = "$first" ] && started=1
  if [ -n "$started" ]; then
    echo "update-all: $road"
    from=()
    [ -n "$before" ] && from=(--from "$state/$before")
    "$here/road.sh" "$bin" --update "${from[@]}" --keep "$state/$road" "$here/$road.road" </dev/null | grep '^road: ' ||
      { echo "update-all: $road broke"; exit 1; }
  fi
done < <(awk '!/^#/ && NF { print $1, (NF >= 3 ? $3 : last); last = $1 }' "$here/chain")
