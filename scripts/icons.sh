#!/usr/bin/env bash
# Renders the program's icon (desktop/icons/scopebench.svg) into the committed PNG sizes of the
# hicolor theme. Run it after changing the drawing; it installs rsvg-convert when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh librsvg2-bin
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" desktop/icons/scopebench.svg -o "desktop/icons/scopebench-$size.png"
done
