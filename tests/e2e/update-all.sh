#!/usr/bin/env bash
# Regenerates the golden scene dumps of every road in tests/e2e/chain, each from the state the road before
# it (or the road it branches off) leaves:  tests/e2e/update-all.sh BIN_DIR [FIRST]  (FIRST: start at
# that road, from the states a run before kept in BIN_DIR/e2e-state/). Each road's dumps are refused when
# the screen check finds fault with one (its findings are printed); after each road, a line per golden file
# of it that changed. Review with git diff tests/e2e/golden/ before committing.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 BIN_DIR [FIRST]" >&2; exit 2; }
bin="$(cd "$1" && pwd)" || exit 2
state="$bin/e2e-state"
first="${2:-}"
mkdir -p "$state"

# summarise ROAD: the road's own golden files that changed against the last commit, one line each.
summarise() {
  local dir="$here/golden"
  [ "$1" = first-session ] || dir="$here/golden/$1"
  local changes
  changes="$(cd "$dir" && git status --short --untracked-files=all -- . 2>/dev/null | awk '{ print $2 }' | grep -v / |
    while read -r file; do
      if [ ! -e "$file" ]; then echo "    $file: gone"
      elif ! git ls-files --error-unmatch "$file" >/dev/null 2>&1; then echo "    $file: new"
      else echo "    $file: $(git diff --numstat -- "$file" | awk '{ print "+" $1 " -" $2 }') lines"
      fi
    done)"
  if [ -z "$changes" ]; then
    echo "update-all: $1: no golden dump changed"
  else
    echo "update-all: $1: $(echo "$changes" | wc -l) golden dumps changed:"
    echo "$changes"
  fi
}
started=""
[ -z "$first" ] && started=1
# Each road starts from the state of the road it names (a third word) or else of the line above.
while read -r road before; do
  [ "$road" = "$first" ] && started=1
  if [ -n "$started" ]; then
    echo "update-all: $road"
    from=()
    [ -n "$before" ] && from=(--from "$state/$before")
    "$here/road.sh" "$bin" --update "${from[@]}" --keep "$state/$road" "$here/$road.road" </dev/null >"$state/$road.out" 2>&1
    status=$?
    grep -E '^(screen|road): ' "$state/$road.out"
    [ "$status" -eq 0 ] || { echo "update-all: $road broke or was refused (its output: $state/$road.out)"; exit 1; }
    summarise "$road"
  fi
done < <(awk '!/^#/ && NF { print $1, (NF >= 3 ? $3 : last); last = $1 }' "$here/chain")
