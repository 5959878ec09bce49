#!/usr/bin/env bash
# Lists the functions of the project's own code (tests excepted) longer than a number of lines,
# longest first: "lines file:line name". A function runs from the first line of its declaration
# to its closing brace; the house format puts a function's braces alone in column 0, which is
# what this reads. Usage: scripts/long-functions.sh [LINES] (60 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${1:-60}

git ls-files '*.cpp' '*.h' | grep -v '^tests/' | while read -r file; do
  awk -v limit="$limit" -v file="$file" '
    # A declaration starts at a line in column 0 after a line that ends one: blank, a comment,
    # a preprocessor line, or one ending in ";", "{" or "}".
    function starts(line) { return line !~ /^[ \t#}]/ && line !~ /^\/\// && line != "" }
    /^\{$/ { if (!body) { body = 1; first = decl; name = declname } ; next }
    /^\}/  { if (body) { n = NR - first + 1; if (n > limit) printf "%d %s:%d %s\n", n, file, first, name }
             body = 0; ended = 1; next }
    {
      if (!body && ended && starts($0)) { decl = NR; declname = $0 }
      t = $0; sub(/[ \t]+$/, "", t)
      ended = (t == "" || t ~ /^[ \t]*\/\// || t ~ /^#/ || t ~ /[;{}]$/)
    }
    BEGIN { ended = 1 }
  ' "$file"
done | sort -rn | sed -E 's/\(.*//'
