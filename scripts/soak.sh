#!/usr/bin/env bash
# The long run of the workbench by hand: every indicator kind ticked SCOPEBENCH_SOAK_TICKS times
# (default here 1,000,000; `make test` runs 100,000) with random commands in between. Prints the
# ticks, commands, run time and resident memory of each kind. Extra arguments go to the test
# program, e.g. scripts/soak.sh --gtest_filter='*Ring'.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}

scripts/deps.sh
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j "$JOBS" --target workbench_soak

export SCOPEBENCH_SOAK_TICKS=${SCOPEBENCH_SOAK_TICKS:-1000000}
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$BUILD_DIR/tests/app/workbench_soak" "$@"
