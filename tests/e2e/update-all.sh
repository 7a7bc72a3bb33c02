#!/usr/bin/env bash
# Regenerates the golden scene dumps of every road in tests/e2e/chain, each from the state the road before
# it leaves:  tests/e2e/update-all.sh BIN_DIR [FIRST]  (FIRST: start at that road, from the states a run
# before kept in BIN_DIR/e2e-state/). Review with git diff tests/e2e/golden/ before committing.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 BIN_DIR [FIRST]" >&2; exit 2; }
bin="$(cd "$1" && pwd)" || exit 2
state="$bin/e2e-state"
first="${2:-}"
before=""
started=""
[ -z "$first" ] && started=1
for road in $(awk '!/^#/ && NF { print $1 }' "$here/chain"); do
  [ "$road" = "$first" ] && started=1
  if [ -n "$started" ]; then
    echo "update-all: $road"
    from=()
    [ -n "$before" ] && from=(--from "$state/$before")
    "$here/road.sh" "$bin" --update "${from[@]}" --keep "$state/$road" "$here/$road.road" | grep '^road: ' ||
      { echo "update-all: $road broke"; exit 1; }
  fi
  before="$road"
done
