#!/usr/bin/env bash
# Builds every test a second time with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# them offscreen; any report (memory error, leak, undefined behaviour) fails its test and the run.
#
# Usage: scripts/sanitize.sh     Environment: ASAN_BUILD (build folder, default build-asan), JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ASAN_BUILD:-build-asan}
jobs=${JOBS:-$(nproc)}

scripts/deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCOPEBENCH_SANITIZE=ON
fi

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen

# Test discovery runs the programs during the build, so the options above apply to it too.
cmake --build "$build" -j "$jobs"
cd "$build"
# The soak judges resident memory, which the sanitizer's quarantine of freed blocks inflates, and
# takes minutes here; it runs in the plain build, and every other test checks for leaks here.
ctest --output-on-failure -j "$jobs" -E 'SoakTest'
