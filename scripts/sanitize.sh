#!/usr/bin/env bash
# Builds every test a second time with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# them offscreen; any report (memory error, leak, undefined behaviour) fails its test and the run.
#
# Usage: scripts/sanitize.sh [--libraries]
#   --libraries   only the libraries' tests (graphics, indicators, codecs and picture service, design
#                 file, panel, live values, browser view server), without the programs and the
#                 browser: the code that reads files, payloads and requests, in about half the
#                 build. CI runs this; the programs' tests run there in the plain build.
# Environment: ASAN_BUILD (build folder, default build-asan, or build-asan-libraries), JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."

libraries=0
if [ "${1:-}" = --libraries ]; then libraries=1; fi
if [ "$libraries" = 1 ]; then
  build=${ASAN_BUILD:-build-asan-libraries}
  config=(-DSCOPEBENCH_BUILD_APP=OFF -DSCOPEBENCH_DEBUG_INFO=OFF -DCMAKE_C_FLAGS=-g1 -DCMAKE_CXX_FLAGS=-g1)
  skip='SoakTest|^BrowserTest\.|^package_'
else
  build=${ASAN_BUILD:-build-asan}
  config=()
  skip='SoakTest'
fi
jobs=${JOBS:-$(nproc)}

scripts/deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  # Line tables (-g1) are enough for a report to name its lines.
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCOPEBENCH_SANITIZE=ON "${config[@]}"
fi

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen

# Test discovery runs the programs during the build, so the options above apply to it too.
cmake --build "$build" -j "$jobs"
cd "$build"
# The soak judges resident memory, which the sanitizer's quarantine of freed blocks inflates, and
# takes minutes here; it runs in the plain build, and every other test checks for leaks here.
ctest --output-on-failure -j "$jobs" -E "$skip"
