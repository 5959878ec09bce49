#!/bin/sh
# docs/quality-looks.png: every kind, full and compact, in each quality's look, one row a quality
# (good, stale, bad, offline), drawn by scopebench-render from docs/quality/looks.scope.
# Usage: scripts/quality-looks.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
render="$build/render/scopebench-render"
[ -x "$render" ] || cmake --build "$build" -j2 --target scopebench-render
design=docs/quality/looks.scope

# Every indicator at 60 (the warning band) and each row's ids in its quality.
set --
for id in $(sed -n 's/.*"id": "\([a-z_]*\)".*/\1/p' "$design"); do
    set -- "$@" --value "$id=60"
    quality=${id%%_*}
    [ "$quality" = good ] || set -- "$@" --quality "$id=$quality"
done
"$render" "$design" docs/quality-looks.png "$@"
echo "docs/quality-looks.png"
