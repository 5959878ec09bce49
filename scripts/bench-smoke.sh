#!/usr/bin/env bash
# Builds the benchmarks in the test build and runs each once, briefly, with small codec pictures:
# a check that none of them errors (a missed goal is not a failure), not figures. `make bench`
# takes the figures.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}

# The references and peers: djpeg, cjpeg, ImageMagick's convert.
scripts/deps.sh libjpeg-turbo-progs imagemagick

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCOPEBENCH_BUILD_BENCH=ON > /dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target scopebench_bench

QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/scopebench_bench" --data-dir="$BUILD_DIR/bench-smoke-data" \
  --quick --repetitions=1 --min-time=0.01 --benchmark_color=false "$@"
