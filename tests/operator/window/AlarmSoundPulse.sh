#!/bin/sh
# The operator window's alarm tone, heard: scopebench-panel plays into a PulseAudio null sink of
# this script's own while an alarm is unacknowledged, and falls silent within a second of its
# acknowledgement (through the browser view's /ack). Exit 77 (skipped) where the tools are missing
# or no sound server can be started here.
# Usage: AlarmSoundPulse.sh PANEL_PROGRAM SOURCE_DIR
set -u
PANEL=$1
SRC=$2
for Tool in pulseaudio parec pactl sox curl python3; do
    command -v "$Tool" >/dev/null 2>&1 || { echo "skipped: $Tool is not installed"; exit 77; }
done

T=$(mktemp -d)
PANEL_PID=
REC_PID=
cleanup() {
    [ -n "$PANEL_PID" ] && kill "$PANEL_PID" 2>/dev/null
    [ -n "$REC_PID" ] && kill "$REC_PID" 2>/dev/null
    [ -f "$T/run/pulse/pid" ] && kill "$(cat "$T/run/pulse/pid")" 2>/dev/null
    sleep 0.2
    rm -rf "$T"
}
trap cleanup EXIT
mkdir -m 700 "$T/run"
export XDG_RUNTIME_DIR="$T/run" HOME="$T"
if ! pulseaudio -D --exit-idle-time=-1 -n -L module-null-sink \
    -L "module-native-protocol-unix socket=$T/pulse.sock auth-anonymous=1" --log-target=file:"$T/pa.log"; then
    echo "skipped: no PulseAudio server could be started here"
    exit 77
fi
export PULSE_SERVER="unix:$T/pulse.sock" PULSE_SINK=null
Tries=0
until pactl info >/dev/null 2>&1; do
    Tries=$((Tries + 1))
    [ $Tries -gt 50 ] && { echo "skipped: the PulseAudio server does not answer"; exit 77; }
    sleep 0.1
done

# Pressure 95 kPa: above the alarm bound of 80, a high priority alarm.
printf 'time_ms,indicator,value,quality\n0,pressure,95,good\n100,pressure,95,good\n200,pressure,95,good\n' >"$T/rec.csv"
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
now_ms() { python3 -c 'import time; print(int(time.time() * 1000))'; }

# A short fragment: parec writes what it has heard at once, so the file ends where the
# recording stopped (with the default fragment it lags by up to two seconds).
parec --latency-msec=50 -d null.monitor --format=s16le --rate=22050 --channels=1 --raw >"$T/sound.raw" &
REC_PID=$!
START=$(now_ms)
QT_QPA_PLATFORM=offscreen "$PANEL" "$SRC/examples/panel/boiler.scope" --replay "$T/rec.csv" \
    --http "127.0.0.1:$PORT" --ack-key sound-test --duration 20 >"$T/panel.out" 2>&1 &
PANEL_PID=$!

Tries=0
until curl -s "http://127.0.0.1:$PORT/state.json" 2>/dev/null | grep -q '"state":"active"'; do
    Tries=$((Tries + 1))
    [ $Tries -gt 100 ] && { echo "no active alarm in /state.json"; cat "$T/panel.out"; exit 1; }
    sleep 0.1
done
# The sound server may take a while to start the stream under load: wait until the tone is in
# the recording's last half second, then let it sound a second more before the acknowledgement.
heard_now() {
    python3 - "$T/sound.raw" <<'PY'
import array, os, sys
with open(sys.argv[1], 'rb') as f:
    f.seek(max(0, os.path.getsize(sys.argv[1]) - 22050) & ~1)
    a = array.array('h', f.read())
sys.exit(0 if a and max(abs(x) for x in a) > 1600 else 1)
PY
}
Tries=0
until heard_now; do
    Tries=$((Tries + 1))
    [ $Tries -gt 100 ] && { echo "no tone within ten seconds of the alarm"; cat "$T/panel.out"; exit 1; }
    sleep 0.1
done
sleep 1.0
ACK=$(now_ms)
CODE=$(curl -s -o "$T/ack.out" -w '%{http_code}' -X POST -H 'X-Ack-Key: sound-test' \
    -H 'Content-Type: application/json' --data '{"all":true}' "http://127.0.0.1:$PORT/ack")
[ "$CODE" = 200 ] || { echo "/ack answered $CODE: $(cat "$T/ack.out")"; exit 1; }
sleep 2.5
END=$(now_ms)
kill "$REC_PID"
wait "$REC_PID" 2>/dev/null
REC_PID=

if grep -q 'Нет устройства вывода звука\|не воспроизводится' "$T/panel.out"; then
    echo "the panel found no audio output on the null sink:"; cat "$T/panel.out"; exit 1
fi
# The loudest sample in a stretch of the recording, seconds from its start.
peak() {
    sox -t raw -r 22050 -e signed -b 16 -c 1 "$T/sound.raw" -n trim "$1" "$2" stat 2>&1 |
        awk '/Maximum amplitude/ { print $3 }'
}
# Placed from the recording's end, which is known: under load parec may start late.
Length=$(python3 -c "import os; print(os.path.getsize('$T/sound.raw') / 44100)")
Acked=$(python3 -c "print($Length - ($END - $ACK) / 1000)")
Before=$(python3 -c "print(max(0, $Acked - 1.2))")
After=$(python3 -c "print($Acked + 1.0)")
Loud=$(peak "$Before" 1.0)
Quiet=$(peak "$After" 1.0)
echo "peak before the acknowledgement: $Loud, from a second after it: $Quiet"
python3 -c "import sys; sys.exit(0 if float('${Loud:-0}') > 0.05 else 1)" || { echo "no tone while unacknowledged"; cat "$T/panel.out"; exit 1; }
python3 -c "import sys; sys.exit(0 if float('${Quiet:-1}') < 0.001 else 1)" || { echo "the tone went on after the acknowledgement"; exit 1; }
