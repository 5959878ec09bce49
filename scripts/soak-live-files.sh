#!/usr/bin/env bash
# The live soak's file and size faults (scripts/soak-live.sh runs it after its own run; it can run
# alone): the panel program, on tests/soak/soak.scope, must hold
#   - a large payload: SIZE_MB-megabyte messages on a bound topic leave the panel's peak memory
#     within 32 MB of what it was (MQTT 5's declared packet size: the broker drops them), and a
#     small value after them is still shown;
#   - a full disk: a recording on a 128 KiB filesystem under a flood stops at a whole row with a
#     Russian message naming the file, the run exits 1, and the file replays whole (exit 0, no row
#     left out); skipped, and said so, where no tmpfs can be mounted (not root);
#   - a large recording: replayed, its peak memory stays within 48 MB of the panel's at rest, and
#     SIGTERM, sent while it is being read, ends the run within 5 s with exit 0.
# Usage: soak-live-files.sh PANEL_PROGRAM WORK_FOLDER [long]. "long" uses 200 MB messages and a
# recording of 20 million rows; the short form (CI) 20 MB and 2 million. Exits non-zero with the
# broken rules; every wait is bounded.
set -euo pipefail
cd "$(dirname "$0")/.."

panel_program=$1
work=$2/files
if [ "${3:-}" = long ]; then SIZE_MB=200 ROWS=20000000; else SIZE_MB=20 ROWS=2000000; fi
rm -rf "$work"
mkdir -p "$work"
pids=()
mounted=""
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2> /dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
  [ -z "$mounted" ] || umount "$mounted" 2> /dev/null || true
}
trap cleanup EXIT
fail() { echo "soak-live-files: $*"; exit 1; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
wait_bounded() {
  for _ in $(seq 1 $(($2 * 10))); do
    kill -0 "$1" 2> /dev/null || return 0
    sleep 0.1
  done
  return 1
}
wait_for() {  # $1 tenths of a second, $2... a command that must come true
  local n=$1
  shift
  for _ in $(seq 1 "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
free_port() {
  local p hex
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 40000))
    hex=$(printf '%04X' "$p")
    grep -qE "^ *[0-9]+: [0-9A-F]+:$hex " /proc/net/tcp /proc/net/tcp6 2> /dev/null || { echo "$p"; return; }
  done
  fail "нет свободного порта"
}
run_panel() {  # log file, then the program's arguments; the pid in $panel
  local log=$1
  shift
  QT_QPA_PLATFORM=offscreen "$panel_program" tests/soak/soak.scope --headless "$@" > "$log" 2>&1 &
  panel=$!
  pids+=("$panel")
}
end_panel() {  # SIGTERM, then the exit status in $status
  kill -TERM "$panel" 2> /dev/null || true
  wait_bounded "$panel" 10 || fail "панель не завершилась за 10 с после SIGTERM"
  status=0
  wait "$panel" || status=$?
}
recorded() { grep -q "$1" "$2" 2> /dev/null; }

port=$(free_port)
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$port" > "$work/mosquitto.conf"
[ "$(id -u)" -ne 0 ] || echo "user root" >> "$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" > "$work/broker.log" 2>&1 &
pids+=($!)
wait_for 50 mosquitto_pub -h 127.0.0.1 -p "$port" -t soak/probe -m 1 2> /dev/null || fail "mosquitto не запустился"

# A large payload.
started=$(date +%s)
run_panel "$work/large.log" --mqtt "mqtt://127.0.0.1:$port" --record "$work/large.csv"
wait_for 100 eval 'mosquitto_pub -h 127.0.0.1 -p "$port" -t soak/plain -m 1 && recorded ",plain,1,good" "$work/large.csv"' \
  || fail "панель не получила значение: $(cat "$work/large.log")"
sleep 1
before=$(peak_kb "$panel")
head -c $((SIZE_MB << 20)) /dev/zero | tr '\0' '7' > "$work/large.txt"
for _ in 1 2 3; do mosquitto_pub -h 127.0.0.1 -p "$port" -t soak/plain -q 1 -f "$work/large.txt"; done
rm -f "$work/large.txt"
wait_for 100 eval 'mosquitto_pub -h 127.0.0.1 -p "$port" -t soak/plain -m 2 && recorded ",plain,2,good" "$work/large.csv"' \
  || fail "после больших сообщений значение не показано: $(cat "$work/large.log")"
after=$(peak_kb "$panel")
end_panel
echo "soak-live-files: 3 сообщения по $SIZE_MB МБ: пик памяти $((before / 1024)) → $((after / 1024)) МБ"
[ $((after - before)) -le $((32 << 10)) ] || fail "большие сообщения подняли пик памяти на $(((after - before) / 1024)) МБ"
[ "$status" -eq 0 ] || fail "панель завершилась с кодом $status: $(tail -n 3 "$work/large.log")"

# A full disk.
mkdir -p "$work/small"
if mount -t tmpfs -o size=128k tmpfs "$work/small" 2> /dev/null; then
  mounted="$work/small"
  run_panel "$work/full.log" --mqtt "mqtt://127.0.0.1:$port" --record "$work/small/full.csv"
  # Ids and values of varied lengths: the disk fills in the middle of some row.
  (for i in $(seq 1 20000); do echo "$i.$((i % 7))25"; done) \
    | mosquitto_pub -h 127.0.0.1 -p "$port" -t soak/plain -l
  wait_for 100 recorded "нет места на диске" "$work/full.log" || fail "заполненный диск не назван: $(cat "$work/full.log")"
  end_panel
  [ "$status" -eq 1 ] || fail "запись на заполненный диск: код $status, а не 1"
  grep -q "$work/small/full.csv" "$work/full.log" || fail "сообщение не называет файл: $(cat "$work/full.log")"
  [ "$(tail -c 1 "$work/small/full.csv" | od -An -c | tr -d ' ')" = '\n' ] || fail "запись кончается посреди строки"
  rows=$(($(wc -l < "$work/small/full.csv") - 1))
  QT_QPA_PLATFORM=offscreen "$panel_program" tests/soak/soak.scope --headless --replay "$work/small/full.csv" \
    --speed 1000000 > "$work/full-replay.log" 2>&1 || fail "запись не воспроизведена: $(cat "$work/full-replay.log")"
  ! grep -q "оборвана" "$work/full-replay.log" || fail "строка потеряна: $(cat "$work/full-replay.log")"
  umount "$work/small"
  mounted=""
  echo "soak-live-files: заполненный диск: записано $rows строк, запись цела"
else
  echo "soak-live-files: заполненный диск пропущен: tmpfs не монтируется (нужен root)"
fi

# A large recording, ended by SIGTERM while it is being read.
# A row a millisecond, played 100 times faster than recorded: more than the panel can keep up with,
# so it reads and plays without a pause until the signal.
awk -v n="$ROWS" 'BEGIN { print "time_ms,indicator,value,quality"; for (i = 0; i < n; i++) printf "%d,plain,%d.5,good\n", i, i % 1000 }' \
  > "$work/long.csv"
run_panel "$work/long.log" --replay "$work/long.csv" --speed 100
sleep 1
rest=$(rss_kb "$panel")
sleep 2
peak=$(peak_kb "$panel")
kill -0 "$panel" 2> /dev/null || fail "воспроизведение кончилось раньше сигнала: $(tail -n 3 "$work/long.log")"
asked=$(date +%s%N)
kill -TERM "$panel"
wait_bounded "$panel" 5 || fail "SIGTERM во время воспроизведения не выполнен за 5 с"
status=0
wait "$panel" || status=$?
took=$((($(date +%s%N) - asked) / 1000000))
echo "soak-live-files: запись $(($(stat -c %s "$work/long.csv") >> 20)) МБ: память $((rest / 1024)) МБ, пик $((peak / 1024)) МБ; SIGTERM выполнен за $took мс"
[ "$status" -eq 0 ] || fail "воспроизведение завершилось с кодом $status: $(tail -n 3 "$work/long.log")"
[ $((peak - rest)) -le $((48 << 10)) ] || fail "память воспроизведения выросла на $(((peak - rest) / 1024)) МБ"
rm -f "$work/long.csv"
echo "soak-live-files: все правила соблюдены за $(($(date +%s) - started)) с"
