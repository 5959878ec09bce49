#!/usr/bin/env bash
# The panel program against a real broker, as an operator runs it: mosquitto on a free port of
# 127.0.0.1, scopebench-panel with no display recording the example design for five seconds while
# mosquitto_pub publishes; then the exit status, the recording's rows and the snapshot are checked.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
scripts/deps.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target scopebench-panel

work=$(mktemp -d)
broker=""
cleanup() {
  if [ -n "$broker" ]; then kill "$broker" 2> /dev/null || true; wait "$broker" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A port nobody holds: mosquitto is asked for one after another until it stays up.
port=""
for attempt in $(seq 1 20); do
  candidate=$((20000 + RANDOM % 40000))
  printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$candidate" > "$work/mosquitto.conf"
  mosquitto -c "$work/mosquitto.conf" > "$work/broker.log" 2>&1 &
  broker=$!
  for wait in $(seq 1 50); do
    if mosquitto_pub -h 127.0.0.1 -p "$candidate" -t smoke/probe -m 1 2> /dev/null; then port=$candidate; break; fi
    kill -0 "$broker" 2> /dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] && break
  kill "$broker" 2> /dev/null || true; wait "$broker" 2> /dev/null || true; broker=""
done
[ -n "$port" ] || { echo "live-smoke: mosquitto did not start (attempts: $attempt)"; cat "$work/broker.log"; exit 1; }

QT_QPA_PLATFORM=offscreen "$BUILD_DIR/operator/scopebench-panel" examples/panel/boiler.scope --headless \
  --mqtt "mqtt://127.0.0.1:$port" --duration 5 --record "$work/boiler.csv" --snapshot "$work/boiler.png" &
panel=$!
for i in $(seq 1 10); do
  mosquitto_pub -h 127.0.0.1 -p "$port" -q 1 -t boiler/pressure -m "$((i * 3)).5"
  mosquitto_pub -h 127.0.0.1 -p "$port" -q 1 -t boiler/state -m "{\"temperature\": $((40 + i))}"
  sleep 0.15
done
status=0
wait "$panel" || status=$?
[ "$status" -eq 0 ] || { echo "live-smoke: scopebench-panel exited with $status"; exit 1; }

head -n 1 "$work/boiler.csv" | grep -qx 'time_ms,indicator,value,quality' \
  || { echo "live-smoke: the recording has no header"; exit 1; }
grep -q ',pressure,30.5,good' "$work/boiler.csv" || { echo "live-smoke: the last pressure is not recorded"; exit 1; }
grep -q ',temperature,50,good' "$work/boiler.csv" || { echo "live-smoke: the last temperature is not recorded"; exit 1; }
if grep -q ',reserve,' "$work/boiler.csv"; then echo "live-smoke: an indicator with no source was recorded"; exit 1; fi
[ -s "$work/boiler.png" ] || { echo "live-smoke: no snapshot"; exit 1; }
echo "live-smoke: $(($(wc -l < "$work/boiler.csv") - 1)) rows recorded, snapshot written"
