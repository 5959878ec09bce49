#!/usr/bin/env bash
# The panel program under faults for SECONDS (60 unless given; `make soak-live` runs 30 minutes):
# mosquitto on 127.0.0.1 killed with SIGKILL and started again every 10 s while 1,000 values a
# second flow; once a minute the stalling proxy in front of it goes silent instead; garbage at full
# speed to two bound topics, ten seconds on and ten off; 50 browser pages connecting and dropping at
# random, a steady page and one that never reads. The run is judged from the recording and /proc:
#   - "offline" recorded within 1 s of each kill, and within 2 × keep-alive + 1 s of each stall;
#   - a value published after each restart shown within 2 s of it, and again within 5 s of a stall;
#   - values' delay p95 ≤ 20 ms, p99 ≤ 50 ms, with garbage and without;
#   - a marker indicator changed twice a second: on the steady page p95 ≤ 150 ms after its publication
#     (with garbage printed only in runs under 10 minutes);
#   - resident memory: ≤ 5 % growth after the first minute (runs under 10 minutes: ≤ 10 % after 20 s);
#   - file descriptors and threads no more after the faults than before;
#   - then the large payload, the full disk and the large recording of scripts/soak-live-files.sh,
#     and Modbus devices killed and stalled (scripts/soak-live-modbus.sh);
#   - in long runs, the history under kills, a full disk and PostgreSQL away (HistoryFaultTests in full);
#   - then hostile /ack and /shelve at up to 10,000 requests a second (10 s; 2 s in short runs).
# then a panel under slow-head and silent-page attacks (see the step at the end): 40 s, or 12 s in
# runs under 10 minutes, where the silent pages are not yet due to be dropped.
# Prints the figures; exits non-zero with the broken rules. Every wait is bounded: a panel that
# hangs is killed and the run fails. Logs stay in $BUILD/soak-live.
set -euo pipefail
cd "$(dirname "$0")/.."

RUN_SECONDS=${1:-60}
BUILD_DIR=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
KEEPALIVE=5
RATE=1000
PAGES=50
[[ "$RUN_SECONDS" =~ ^[0-9]+$ ]] && [ "$RUN_SECONDS" -ge 45 ] \
  || { echo "soak-live: длительность «$RUN_SECONDS»: нужно целое число секунд, не меньше 45"; exit 2; }
# A short run (CI's minute) prints the steady page's delays while garbage flows instead of judging
# them: it holds a score of markers in the garbage windows, too few for a 95th percentile. The
# values' delays under garbage are judged in every run; the long run judges every rule.
if [ "$RUN_SECONDS" -ge 600 ]; then WARMUP=60 GROWTH=5 FLOODED=(); else WARMUP=20 GROWTH=10 FLOODED=(--flooded-page-printed); fi

scripts/deps.sh
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target scopebench-panel scopebench-soak > /dev/null
soak="$BUILD_DIR/tests/soak/scopebench-soak"
panel_program="$BUILD_DIR/operator/scopebench-panel"

work="$BUILD_DIR/soak-live"
rm -rf "$work"
mkdir -p "$work"
pids=()
broker=""
cleanup() {
  for pid in "${pids[@]}" $broker; do kill -9 "$pid" 2> /dev/null || true; done
  for pid in "${pids[@]}" $broker; do wait "$pid" 2> /dev/null || true; done
}
trap cleanup EXIT
fail() { echo "soak-live: $*"; exit 1; }

# The panel's clock (steady, in ms) from bash's wall clock: one offset taken at the start.
now_wall_ms() { local t=${EPOCHREALTIME/./}; echo $((10#$t / 1000)); }
offset=$(($("$soak" now) - $(now_wall_ms)))
now_ms() { echo $(($(now_wall_ms) + offset)); }

# Whether nothing listens on the port of 127.0.0.1 (or any address).
port_free() {
  local hex
  hex=$(printf '%04X' "$1")
  ! grep -qE "^ *[0-9]+: [0-9A-F]+:$hex [0-9A-F]+:0000 0A" /proc/net/tcp /proc/net/tcp6 2> /dev/null
}
free_port() {
  local p
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 40000))
    port_free "$p" && { echo "$p"; return; }
  done
  fail "нет свободного порта"
}

# Waits up to $2 seconds for process $1 to end; false if it is still running.
wait_bounded() {
  for _ in $(seq 1 $(($2 * 10))); do
    kill -0 "$1" 2> /dev/null || return 0
    sleep 0.1
  done
  return 1
}

broker_port=$(free_port)
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$broker_port" > "$work/mosquitto.conf"
start_broker() {
  mosquitto -c "$work/mosquitto.conf" >> "$work/broker.log" 2>&1 &
  broker=$!
  for _ in $(seq 1 50); do
    mosquitto_pub -h 127.0.0.1 -p "$broker_port" -t soak/probe -m 1 2> /dev/null && return 0
    kill -0 "$broker" 2> /dev/null || break
    sleep 0.1
  done
  fail "mosquitto не запустился на порту $broker_port: $(tail -n 3 "$work/broker.log")"
}
start_broker

proxy_port=$(free_port)
"$soak" proxy "$proxy_port" "$broker_port" $((RUN_SECONDS + 60)) > "$work/proxy.log" 2>&1 &
proxy=$!
pids+=("$proxy")
for _ in $(seq 1 50); do grep -qs '^ready' "$work/proxy.log" && break; sleep 0.1; done
grep -q '^ready' "$work/proxy.log" || fail "посредник не запустился: $(cat "$work/proxy.log")"

http_port=$(free_port)
base=$(now_ms)
QT_QPA_PLATFORM=offscreen "$panel_program" tests/soak/soak.scope --headless --mqtt "mqtt://127.0.0.1:$proxy_port" \
  --keepalive "$KEEPALIVE" --duration $((RUN_SECONDS + 60)) --record "$work/recording.csv" \
  --http "127.0.0.1:$http_port" > "$work/panel.log" 2>&1 &
panel=$!
pids+=("$panel")
"$soak" values "$broker_port" $((RUN_SECONDS - 5)) "$RATE" "$base" "$work/markers.txt" > "$work/values.log" 2>&1 &
values=$!
pids+=("$values")

sample() {
  local rss threads fds
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$panel/status" 2> /dev/null) || return 0
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$panel/status" 2> /dev/null) || return 0
  fds=$(find "/proc/$panel/fd" -mindepth 1 -maxdepth 1 2> /dev/null | wc -l)
  [ -n "$rss" ] && echo "$(now_ms) $rss $fds $threads $1" >> "$work/samples.txt"
}
(while kill -0 "$panel" 2> /dev/null; do sample ""; sleep 1; done) &
pids+=($!)

# Values reach the panel before anything goes wrong.
for _ in $(seq 1 100); do grep -q ',plain,[0-9.]*,good' "$work/recording.csv" 2> /dev/null && break; sleep 0.1; done
grep -q ',plain,[0-9.]*,good' "$work/recording.csv" || fail "значения не дошли до панели: $(cat "$work/panel.log")"
sleep 2
sample base

faults_end=$((base + (RUN_SECONDS - 12) * 1000))
"$soak" garbage "$broker_port" $(((faults_end - $(now_ms)) / 1000)) "$work/garbage.txt" > "$work/garbage.log" 2>&1 &
garbage=$!
pids+=("$garbage")
printf 'on %s\n' "$(now_ms)" > "$work/pages.txt"
"$soak" pages "$http_port" "$PAGES" $(((faults_end - $(now_ms)) / 1000)) "$work/shown.txt" > "$work/pages.log" 2>&1 &
pages=$!
pids+=("$pages")

# Every 10 s the broker is killed and started again a second later; every fifth fault (the second
# of the run, then once a minute or so) the proxy goes silent instead and the keep-alive has to notice.
: > "$work/events.txt"
kills=0 stalls=0
stall_wait=$((2 * KEEPALIVE + 5))
for fault in $(seq 1 100000); do
  if [ $((fault % 5)) -eq 2 ] && [ $(($(now_ms) + (10 + stall_wait) * 1000)) -lt "$faults_end" ]; then
    sleep 9
    kill -USR1 "$proxy"
    sleep "$stall_wait"
    stall=$(awk '/^stall/ { t = $2 } END { print t }' "$work/proxy.log")
    [ -n "$stall" ] || fail "посредник не замолчал"
    echo "stall $stall" >> "$work/events.txt"
    stalls=$((stalls + 1))
    continue
  fi
  [ $(($(now_ms) + 10000)) -lt "$faults_end" ] || break
  sleep 9
  kill -0 "$panel" 2> /dev/null || break
  echo "kill $(now_ms)" >> "$work/events.txt"
  kill -9 "$broker"
  wait "$broker" 2> /dev/null || true
  sleep 1
  echo "restart $(now_ms)" >> "$work/events.txt"
  start_broker
  kills=$((kills + 1))
done

wait_bounded "$garbage" 30 || fail "издатель мусора не завершился"
wait_bounded "$pages" 30 || fail "страницы не завершились"
printf 'off %s\n' "$(now_ms)" >> "$work/pages.txt"
sleep 3
sample end
wait_bounded "$values" 30 || fail "издатель значений не завершился"
kill -TERM "$panel" 2> /dev/null || true
status=0
if wait_bounded "$panel" 20; then
  wait "$panel" || status=$?
else
  kill -9 "$panel" 2> /dev/null || true
  fail "панель не завершилась за 20 с после SIGTERM"
fi

echo "soak-live: $RUN_SECONDS с, $kills убийств брокера, $stalls молчаний; машина: $(nproc) ядра, нагрузка $(cut -d' ' -f1-3 /proc/loadavg)"
cat "$work/values.log" "$work/garbage.log" "$work/pages.log"
[ "$status" -eq 0 ] || fail "панель завершилась с кодом $status: $(tail -n 5 "$work/panel.log")"
"$soak" judge --recording "$work/recording.csv" --base "$base" --events "$work/events.txt" \
  --samples "$work/samples.txt" --markers "$work/markers.txt" --shown "$work/shown.txt" \
  --garbage "$work/garbage.txt" --pages "$work/pages.txt" --keepalive "$KEEPALIVE" --warmup "$WARMUP" \
  --rss-growth "$GROWTH" "${FLOODED[@]}" || fail "правила нарушены (журналы в $work)"
# The large payload, the full disk and the large recording (scripts/soak-live-files.sh), short
# unless the run is long.
scripts/soak-live-files.sh "$panel_program" "$work" "$([ "$RUN_SECONDS" -ge 600 ] && echo long || true)" \
  || fail "правила файлов нарушены (журналы в $work/files)"
# The Modbus devices under faults (scripts/soak-live-modbus.sh): 15 s unless the run is long.
scripts/soak-live-modbus.sh "$panel_program" "$soak" "$work/modbus" "$([ "$RUN_SECONDS" -ge 600 ] && echo $((RUN_SECONDS / 3)) || echo 15)" \
  || fail "правила устройств Modbus нарушены (журналы в $work/modbus)"

# The history the panel keeps under its faults, in full (tests/operator/HistoryFaultTest.cpp): 20
# kills, 30 s of a full disk, 60 s of PostgreSQL away (past the bound of waiting rows) and a server
# that comes after the panel, at 20,000 values a second. CI runs their short forms among the tests.
if [ "$RUN_SECONDS" -ge 600 ]; then
  cmake --build "$BUILD_DIR" -j "$JOBS" --target HistoryFaultTests > /dev/null
  SCOPEBENCH_HISTORY_FAULTS=full QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tests/operator/HistoryFaultTests" \
    > "$work/history-faults.log" 2>&1 || { tail -n 40 "$work/history-faults.log"; fail "история: правила нарушены (журнал в $work/history-faults.log)"; }
  grep '^история:' "$work/history-faults.log"
fi

# Hostile /ack and /shelve at up to 10,000 requests a second (10 s in a long run, 2 s otherwise)
# against a replaying panel with an alarm up: see tests/soak/HostileActs.h for the rules.
acts_seconds=$([ "$RUN_SECONDS" -ge 600 ] && echo 10 || echo 2)
acts_port=$(free_port)
printf 'time_ms,indicator,value,quality\n0,plain,3960000,good\n' > "$work/acts-replay.csv"
QT_QPA_PLATFORM=offscreen "$panel_program" tests/soak/soak.scope --headless --replay "$work/acts-replay.csv" \
  --duration $((acts_seconds + 60)) --http "127.0.0.1:$acts_port" --ack-key soak-ack-key \
  --alarm-log "$work/acts-journal.csv" > "$work/acts-panel.log" 2>&1 &
acts=$!
pids+=("$acts")
for _ in $(seq 1 100); do port_free "$acts_port" || break; sleep 0.1; done
acts_status=0
"$soak" acts "$acts_port" soak-ack-key plain "$work/acts-journal.csv" "$acts_seconds" 10000 "$acts" \
  > "$work/acts.log" 2>&1 || acts_status=$?
cat "$work/acts.log"
kill -0 "$acts" 2> /dev/null || fail "квитирование: панель не пережила атаку: $(tail -n 5 "$work/acts-panel.log")"
kill -TERM "$acts" 2> /dev/null || true
wait_bounded "$acts" 5 || fail "квитирование: панель не завершилась за 5 с после SIGTERM"
[ "$acts_status" -eq 0 ] || fail "квитирование: правила нарушены (журналы в $work)"
echo "soak-live: все правила соблюдены"

# Then a panel of 1,000 indicators about a hundred deep on 800 x 480, its retained values all
# coming at start, under attack from its first second: 300 clients sending a request head a byte a
# second (reopened when dropped) and 64 pages that never read. /state.json must answer within 1 s
# at least 95 % of the time, every silent page be dropped and a real page let in after them, every
# value be shown, and SIGTERM end the panel within 5 s.
# SOAK_DEEP=0 runs the attack on the soak's own design instead.
if [ "$RUN_SECONDS" -ge 600 ]; then deep_seconds=40; else deep_seconds=12; fi
attacked=tests/soak/soak.scope
if [ "${SOAK_DEEP:-1}" = 1 ]; then
  mkdir -p "$work/deep"
  QT_QPA_PLATFORM=offscreen "$soak" deep "$work/deep" 1000 "$broker_port" > "$work/deep.log" 2>&1 \
    || fail "глубокий проект: $(cat "$work/deep.log")"
  attacked="$work/deep/deep.scope"
fi
deep_port=$(free_port)
QT_QPA_PLATFORM=offscreen "$panel_program" "$attacked" --headless --mqtt "mqtt://127.0.0.1:$broker_port" \
  --duration $((deep_seconds + 60)) --http "127.0.0.1:$deep_port" > "$work/deep-panel.log" 2>&1 &
deep=$!
pids+=("$deep")
for _ in $(seq 1 100); do port_free "$deep_port" || break; sleep 0.1; done
port_free "$deep_port" && fail "глубокий проект: панель не открыла порт: $(cat "$work/deep-panel.log")"
attack=0
"$soak" attack "$deep_port" "$deep_seconds" > "$work/attack.log" 2>&1 || attack=$?
cat "$work/attack.log"
# The indicators' qualities only: the alarms carry one too.
good=$(python3 -c "import json, urllib.request as u
d = json.load(u.urlopen('http://127.0.0.1:$deep_port/state.json', timeout=10))
print(sum(i.get('quality') == 'good' for i in d['indicators']))" 2> /dev/null || echo 0)
echo "soak-live: глубокий проект: хороших значений $good из 1000"
stop_start=$(now_ms)
kill -TERM "$deep" 2> /dev/null || true
wait_bounded "$deep" 5 || fail "глубокий проект: панель не завершилась за 5 с после SIGTERM"
echo "soak-live: глубокий проект: SIGTERM → выход за $(($(now_ms) - stop_start)) мс"
# Judged unless SOAK_ATTACK_JUDGED=0 (then only printed); the machine's load goes with the figures.
echo "soak-live: атака: нагрузка машины $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$attack" -ne 0 ]; then
  [ "${SOAK_ATTACK_JUDGED:-1}" = 1 ] && fail "атака: правила нарушены (журналы в $work)"
  echo "soak-live: атака: правила не выполнены (только печать)"
fi
[ "${SOAK_DEEP:-1}" != 1 ] || [ "$good" -eq 1000 ] || fail "глубокий проект: показаны не все значения"
echo "soak-live: атака и глубокий проект выдержаны"
