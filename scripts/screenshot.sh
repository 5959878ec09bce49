#!/usr/bin/env bash
# Takes the README's and the AppStream metadata's screenshot: starts the built program on a
# virtual screen (Xvfb), creates an indicator with a click on «Создать», photographs the screen
# with ImageMagick and cuts out the window.
# Usage: scripts/screenshot.sh [OUTPUT.png]   (docs/screenshot.png by default)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
out=${1:-docs/screenshot.png}
scripts/deps.sh xdotool
[ -x "$BUILD/app/scopebench" ] || cmake --build "$BUILD" --target scopebench

display=:$(( 90 + RANDOM % 400 ))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
program=""
cleanup() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
  xwininfo -display "$display" -root >/dev/null 2>&1 && break
  sleep 0.1
done

DISPLAY=$display QT_QPA_PLATFORM=xcb "$BUILD/app/scopebench" &
program=$!
# The window has no manager to place or frame it: it is where the program put it.
for _ in $(seq 100); do
  geometry=$(xwininfo -display "$display" -root -tree 2>/dev/null |
             sed -n 's/^ *0x[0-9a-f]* "[^"]*Утилита[^"]*": ([^)]*)  *\([0-9]*x[0-9]*+[0-9]*+[0-9]*\).*/\1/p' | head -1)
  [ -n "$geometry" ] && break
  sleep 0.1
done
[ -n "$geometry" ] || { echo "screenshot: the window did not appear" >&2; exit 1; }
sleep 1
left=${geometry#*+}; left=${left%+*}
top=${geometry##*+}
DISPLAY=$display xdotool mousemove $(( left + 175 )) $(( top + 122 )) click 1 mousemove 0 0
sleep 2   # a few ticks of the timer
mkdir -p "$(dirname "$out")"
import -display "$display" -window root -crop "$geometry" +repage "$out"
echo "screenshot: $out ($geometry)"
