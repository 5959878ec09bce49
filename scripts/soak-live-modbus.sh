#!/usr/bin/env bash
# The Modbus part of scripts/soak-live.sh: the panel program headless on tests/soak/modbus-soak.scope
# for SECONDS, its three devices pymodbus servers on 127.0.0.1 (period 100 ms, timeout 300 ms):
#   - "killed": its server killed with SIGKILL every 10 s and started again a second later;
#   - "stalled": behind the stalling proxy, which goes silent on every connection open 3 s after
#     each kill (a connection made afterwards passes);
#   - "clock": never faulted; its register holds the run's clock, which places the recording's
#     rows on the panel's clock.
# Judged (scopebench-soak modbus-judge): "offline" within timeout + 100 ms of each kill (of the
# first request after a stall: a period later at most), values back within a period plus the
# retry interval in force after each restart and each stall's loss, the clock device never lost,
# resident memory, descriptors and threads no more at the end than after the start.
# Usage: soak-live-modbus.sh PANEL SOAK WORK SECONDS. Every wait is bounded.
set -euo pipefail
cd "$(dirname "$0")/.."

panel_program=$1 soak=$2 work=$3 seconds=$4
PERIOD=100
TIMEOUT=300
python=/usr/bin/python3
server_script=tests/support/modbus_server.py
rm -rf "$work"
mkdir -p "$work"
pids=()
killed_server=""
cleanup() {
  exec 3>&- 2> /dev/null || true
  for pid in "${pids[@]}" $killed_server; do kill -9 "$pid" 2> /dev/null || true; done
  for pid in "${pids[@]}" $killed_server; do wait "$pid" 2> /dev/null || true; done
}
trap cleanup EXIT
fail() { echo "soak-live-modbus: $*"; exit 1; }

now_wall_ms() { local t=${EPOCHREALTIME/./}; echo $((10#$t / 1000)); }
offset=$(($("$soak" now) - $(now_wall_ms)))
now_ms() { echo $(($(now_wall_ms) + offset)); }
free_port() { "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# Waits up to 5 s for "ready" in log $1; false if it never came.
wait_ready() {
  for _ in $(seq 1 50); do grep -qs '^ready' "$1" && return 0; sleep 0.1; done
  return 1
}

killed_port=$(free_port) stalled_port=$(free_port) clock_port=$(free_port) proxy_port=$(free_port)
start_killed() {
  : > "$work/killed.log"
  "$python" "$server_script" "$killed_port" --set h:0:0001 < /dev/null >> "$work/killed.log" 2>&1 &
  killed_server=$!
  wait_ready "$work/killed.log" || fail "сервер Modbus не запустился: $(tail -n 3 "$work/killed.log")"
}
start_killed
"$python" "$server_script" "$stalled_port" --set h:0:0002 < /dev/null > "$work/stalled.log" 2>&1 &
pids+=($!)
wait_ready "$work/stalled.log" || fail "сервер Modbus за посредником не запустился"
mkfifo "$work/clock.in"
"$python" "$server_script" "$clock_port" < "$work/clock.in" > "$work/clock.log" 2>&1 &
pids+=($!)
exec 3> "$work/clock.in"
wait_ready "$work/clock.log" || fail "сервер часов не запустился"
"$soak" proxy "$proxy_port" "$stalled_port" $((seconds + 60)) > "$work/proxy.log" 2>&1 &
proxy=$!
pids+=("$proxy")
wait_ready "$work/proxy.log" || fail "посредник не запустился: $(cat "$work/proxy.log")"

# The clock: ms since base as a uint32 in two registers, written every 50 ms.
base=$(now_ms)
(
  while :; do
    t=$(($(now_ms) - base))
    printf 'h 0 %X %X\n' $((t >> 16)) $((t & 0xFFFF)) >&3 || exit 0
    sleep 0.05
  done
) &
pids+=($!)

QT_QPA_PLATFORM=offscreen "$panel_program" tests/soak/modbus-soak.scope --headless --duration $((seconds + 30)) \
  --record "$work/recording.csv" --device "killed=modbus+tcp://127.0.0.1:$killed_port" \
  --device "stalled=modbus+tcp://127.0.0.1:$proxy_port" --device "clock=modbus+tcp://127.0.0.1:$clock_port" \
  > "$work/panel.log" 2>&1 &
panel=$!
pids+=("$panel")
sample() {
  local rss threads fds
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$panel/status" 2> /dev/null) || return 0
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$panel/status" 2> /dev/null) || return 0
  fds=$(find "/proc/$panel/fd" -mindepth 1 -maxdepth 1 2> /dev/null | wc -l)
  [ -n "$rss" ] && echo "$(now_ms) $rss $fds $threads $1" >> "$work/samples.txt"
}
for _ in $(seq 1 100); do
  good=$(grep -cE '^[0-9]+,(killed|stalled|clock),[0-9.]+,good' "$work/recording.csv" 2> /dev/null || true)
  [ "${good:-0}" -ge 3 ] && break
  sleep 0.1
done
for id in killed stalled clock; do
  grep -qE "^[0-9]+,$id,[0-9.]+,good" "$work/recording.csv" 2> /dev/null \
    || fail "значения «$id» не дошли до панели: $(tail -n 5 "$work/panel.log")"
done
sleep 2
sample base

# Every 10 s: the first device killed, started again a second later, the proxy stalled 2 s after.
: > "$work/events.txt"
for _ in $(seq 1 $(((seconds - 5) / 10 > 0 ? (seconds - 5) / 10 : 1))); do
  sleep 4
  kill -0 "$panel" 2> /dev/null || fail "панель завершилась: $(tail -n 5 "$work/panel.log")"
  echo "kill $(now_ms)" >> "$work/events.txt"
  kill -9 "$killed_server"
  wait "$killed_server" 2> /dev/null || true
  sleep 1
  start_killed
  echo "restart $(now_ms)" >> "$work/events.txt"
  sleep 2
  kill -USR1 "$proxy"
  sleep 3
  stall=$(awk '/^stall/ { t = $2 } END { print t }' "$work/proxy.log")
  [ -n "$stall" ] || fail "посредник не замолчал"
  echo "stall $stall" >> "$work/events.txt"
done
sleep 3
sample end
kill -TERM "$panel" 2> /dev/null || true
for _ in $(seq 1 100); do kill -0 "$panel" 2> /dev/null || break; sleep 0.1; done
kill -0 "$panel" 2> /dev/null && fail "панель не завершилась за 10 с после SIGTERM"
status=0
wait "$panel" || status=$?
[ "$status" -eq 0 ] || fail "панель завершилась с кодом $status: $(tail -n 5 "$work/panel.log")"
echo "soak-live-modbus: $seconds с; машина: $(nproc) ядра, нагрузка $(cut -d' ' -f1-3 /proc/loadavg)"
"$soak" modbus-judge --recording "$work/recording.csv" --base "$base" --events "$work/events.txt" \
  --samples "$work/samples.txt" --period "$PERIOD" --timeout "$TIMEOUT" || fail "правила нарушены (журналы в $work)"
echo "soak-live-modbus: все правила соблюдены"
