#!/usr/bin/env bash
# Takes the README's operator screenshots of scopebench-panel on examples/panel/boiler.scope, fed by
# a mosquitto of the script's own on 127.0.0.1: the window in full screen on a virtual screen
# (Xvfb), the browser view and the browser view behind a token (chromium, headless).
# Usage: scripts/operator-screenshots.sh   (writes docs/operator/{window,browser,token}.png)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
out=docs/operator
design=examples/panel/boiler.scope
panel="$BUILD/operator/scopebench-panel"
scripts/deps.sh x11-utils
[ -x "$panel" ] || cmake --build "$BUILD" -j2 --target scopebench-panel

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

broker=$(free_port)
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$broker" > "$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
# Retained, so that each panel started later gets them at once.
publish() {
  mosquitto_pub -p "$broker" -r -t boiler/pressure -m 35.5
  mosquitto_pub -p "$broker" -r -t boiler/state -m '{"temperature": 62}'
}
publish

# Full screen on a 1280 x 768 screen: every value good, so no status line.
display=:$(( 90 + RANDOM % 400 ))
Xvfb "$display" -screen 0 1280x768x24 -nolisten tcp &
pids+=($!)
for _ in $(seq 50); do xwininfo -display "$display" -root >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display QT_QPA_PLATFORM=xcb "$panel" "$design" --mqtt "mqtt://127.0.0.1:$broker" --fullscreen \
  --duration 6 &
pids+=($!)
sleep 3
import -display "$display" -window root "$work/window.png"
convert "$work/window.png" -resize 800x +dither -colors 128 "$out/window.png"

# The browser view: on loopback, then on every address behind a token, read from the page's address.
# The picture comes over a WebSocket, outside the headless browser's virtual time: a shot taken
# before it arrived shows an empty page (a few KiB) and is taken again.
shoot() {
  for _ in $(seq 10); do
    rm -f "$work/shot.png"
    chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1 \
      --user-data-dir="$work/profile" --window-size="$1" --virtual-time-budget=4000 --screenshot="$work/shot.png" \
      "$2" >/dev/null 2>&1 || true
    if [ -f "$work/shot.png" ] && [ "$(stat -c %s "$work/shot.png")" -gt 50000 ]; then
      convert "$work/shot.png" +dither -colors 128 "$3"
      return
    fi
  done
  echo "operator-screenshots: the browser showed no panel at $2" >&2
  exit 1
}
http=$(free_port)
"$panel" "$design" --headless --mqtt "mqtt://127.0.0.1:$broker" --http "127.0.0.1:$http" --duration 20 \
  >/dev/null &
pids+=($!)
sleep 2
shoot 800,520 "http://127.0.0.1:$http/" "$out/browser.png"
token=$(free_port)
SCOPEBENCH_PANEL_TOKEN=operator-key-0123456789 "$panel" "$design" --headless --mqtt "mqtt://127.0.0.1:$broker" \
  --http "0.0.0.0:$token" --duration 20 >/dev/null &
pids+=($!)
sleep 2
shoot 640,440 "http://127.0.0.1:$token/?token=operator-key-0123456789" "$out/token.png"
ls -l "$out"/*.png
