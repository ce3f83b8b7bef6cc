#!/usr/bin/env bash
# Builds the fuzzers with clang (ASan + UBSan + libFuzzer) and runs each for a
# while on its seeds; an input that fails is kept in fuzz/regressions.
#   fuzz/run.sh [seconds-per-target=120]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-120}
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZENTARI_FUZZ=ON -DZENTARI_TESTS=OFF -DZENTARI_BENCH=OFF >/dev/null
targets=(fuzz_masjid_config fuzz_settings fuzz_month fuzz_admin_request)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
for t in "${targets[@]}"; do
  mkdir -p "fuzz/corpus/$t"
  echo "== $t"
  # The working corpus starts from the seeds and the inputs that once failed.
  "$build/fuzz/$t" -max_total_time="$secs" -max_len=65536 -timeout=10 -artifact_prefix="fuzz/regressions/$t-" \
    "fuzz/corpus/$t" "fuzz/seeds/$t" 2>&1 | grep -E '^#[0-9]+.*DONE|^Done|ERROR|SUMMARY' || true
done
