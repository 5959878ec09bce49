#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over the project's own sources: every .cpp file the
# build compiles, outside tests/ (but for the soak harness in tests/soak/) and the build trees, and
# the headers they include from here.
# Fails on any warning. Needs a configured build tree for its compile_commands.json (configures
# BUILD when it has none). Usage: scripts/tidy.sh   (BUILD=build, JOBS=2 unless set)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build}
jobs=${JOBS:-2}

scripts/deps.sh clang-tidy-14
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi

mapfile -t files < <(grep -o '"file": "[^"]*\.cpp"' "$build/compile_commands.json" | sed 's/^"file": "//; s/"$//' |
  grep "^$root/" | grep -Ev "^$root/build[^/]*/" | awk -v t="$root/tests/" -v s="$root/tests/soak/" \
  'index($0, t) != 1 || index($0, s) == 1' | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no sources of the project in $build/compile_commands.json" >&2
  exit 1
fi
# The folders those sources sit in; their headers are checked too, the tests' and Qt's are not.
dirs=$(printf '%s\n' "${files[@]}" | sed "s|^$root/\(tests/[^/]*\)/.*|\1|; t; s|^$root/||; s|/.*||" | sort -u | paste -sd '|')

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -n 4 clang-tidy-14 -p "$build" --quiet --header-filter="^$root/($dirs)/" \
    > "$out" 2> "$err" || status=$?

# A header shared by several sources reports the same warning from each: once is enough.
warnings=$(grep -E '^[^ ].*: (warning|error): ' "$out" | sort -u || true)
if [ -n "$warnings" ] || [ "$status" -ne 0 ]; then
  cat "$out"
  grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$err" || true
  echo "tidy: $(printf '%s' "$warnings" | grep -c . || true) warnings in ${#files[@]} sources (clang-tidy status $status)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} sources pass .clang-tidy"
