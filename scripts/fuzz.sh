#!/usr/bin/env bash
# Builds the picture-loader, design-reader, JPEG-splice, HTTP-request and live-payload fuzzers with clang,
# writes the loaders' starting corpus and runs each target for a bounded time. A crash, leak, hang (10 s),
# unsound load or allocation above the cap fails.
#
# Usage: scripts/fuzz.sh [seconds per target]     (default: $FUZZ_SECONDS, else 75)
# Environment: FUZZ_BUILD (build folder, default build-fuzz), JOBS (build jobs), FUZZ_KINDS (the
# targets to run, e.g. "jpeg splice"; all unless set).
#
# Memory cap: the service refuses pictures above 2^28 pixels before taking pixel memory. The
# largest single block a sound load of such a picture takes is Qt's 32-bit reading of a BMP file,
# 2^28 x 4 bytes = 1024 MB, so any allocation above 1100 MB is a fault; the whole process may
# hold that, the 768 MB 24-bit picture and the JPEG decoder's coefficient buffers (3072 MB).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-75}}
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc)}

scripts/deps.sh clang libclang-rt-14-dev
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSCOPEBENCH_BUILD_FUZZ=ON -DSCOPEBENCH_BUILD_TESTS=OFF -DSCOPEBENCH_BUILD_APP=OFF
fi
cmake --build "$build" -j "$jobs" --target fuzz_jpeg fuzz_bmp fuzz_design fuzz_splice fuzz_http fuzz_payload fuzz_modbus make_fuzz_seeds

rm -rf "$build/seeds"
"$build/fuzz/make_fuzz_seeds" "$build/seeds"
mkdir -p "$build/artifacts"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

failed=()
for kind in ${FUZZ_KINDS:-jpeg bmp design splice http payload modbus}; do
  corpus="$build/corpus/$kind"
  log="$build/fuzz-$kind.log"
  mkdir -p "$corpus"
  if [ "$kind" = design ]; then
    # Design files are small; the reader refuses anything above 1 MB unread.
    seeds=(fuzz/seeds/design)
    max_len=8192
  elif [ "$kind" = http ]; then
    # Request heads; past the 8 KiB bound so that the bound itself is tried.
    seeds=(fuzz/seeds/http)
    max_len=12288
  elif [ "$kind" = payload ]; then
    # A field line and a live message; the reader refuses payloads above 256 KB unread.
    seeds=(fuzz/seeds/payload)
    max_len=8192
  elif [ "$kind" = modbus ]; then
    # A point, its scale and its registers; the rest also read as points to plan.
    seeds=(fuzz/seeds/modbus)
    max_len=4096
  elif [ "$kind" = splice ]; then
    # The JPEG loader's seeds and dictionary, and the files that once showed a fault here.
    seeds=("$build/seeds/jpeg" fuzz/seeds/splice)
    max_len=16384
  else
    seeds=("$build/seeds/$kind")
    max_len=16384
    # The regression files join the seeds: each once took the loaders down.
    if compgen -G "tests/codecs/regressions/*" > /dev/null; then seeds+=(tests/codecs/regressions); fi
  fi
  echo "fuzz_$kind: ${seconds} s"
  if ! "$build/fuzz/fuzz_$kind" "$corpus" "${seeds[@]}" \
        -dict="fuzz/${kind/splice/jpeg}.dict" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=3072 -malloc_limit_mb=1100 -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$kind-" < /dev/null > "$log" 2>&1; then
    tail -n 80 "$log"
    failed+=("$kind")
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log" \
    | sed "s/^/  fuzz_$kind /" || true
  grep -E '^Done [0-9]+ runs' "$log" | sed "s/^/  fuzz_$kind /" || true
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
