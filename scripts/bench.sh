#!/usr/bin/env bash
# Builds the benchmark program in its own build folder, runs it on the offscreen platform and
# prints the figures table. Extra arguments go to the benchmark program, e.g.
#   scripts/bench.sh --benchmark_filter=Tick     (a subset)
#   scripts/bench.sh --quick                     (a smoke run with a small codec picture)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BENCH_BUILD:-build-bench}
JOBS=${JOBS:-$(nproc)}

# djpeg and cjpeg are the codec figures' references; ImageMagick's convert is a peer.
scripts/deps.sh libjpeg-turbo-progs imagemagick

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCOPEBENCH_BUILD_BENCH=ON \
    -DSCOPEBENCH_BUILD_TESTS=OFF
else
  cmake -S . -B "$BUILD_DIR" -DSCOPEBENCH_BUILD_BENCH=ON > /dev/null
fi
cmake --build "$BUILD_DIR" -j "$JOBS" --target scopebench_bench history_bench trend_bench

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'); load: $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/scopebench_bench" --data-dir="$BUILD_DIR/bench-data" \
  --benchmark_color=false "$@"
# The history store's figures, in the full run.
if [ $# -eq 0 ]; then
  "$BUILD_DIR/bench/history_bench" --benchmark_color=false
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/trend_bench" --benchmark_color=false
fi
