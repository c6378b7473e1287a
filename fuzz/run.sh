#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for
# FUZZ_SECONDS (default 120). Corpora and findings go to fuzz-out/.
set -euo pipefail
cd "$(dirname "$0")/.."
OFFROAD_FUZZ=1 scripts/setup.sh
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DOFFROAD_FUZZ=ON -DOFFROAD_TESTS=OFF -DOFFROAD_BENCH=OFF
fi
targets=(save_record_fuzz missions_fuzz json_envelope_fuzz)
cmake --build "$BUILD_DIR" --target persistence_fuzz_seeds "${targets[@]}"
OUT=fuzz-out
"$BUILD_DIR/fuzz/persistence_fuzz_seeds" "$OUT/corpus"
for t in "${targets[@]}"; do
  [[ $# -gt 0 && " $* " != *" $t "* ]] && continue
  mkdir -p "$OUT/$t"
  echo "== $t"
  "$BUILD_DIR/fuzz/$t" "$OUT/corpus/$t" -max_total_time="${FUZZ_SECONDS:-120}" -max_len=8192 \
    -malloc_limit_mb=64 -rss_limit_mb=1024 -timeout=5 -artifact_prefix="$OUT/$t/" -print_final_stats=1 2>&1 |
    grep -E "^(#[0-9]+ +DONE|==|SUMMARY|artifact|stat::number_of_executed_units|stat::peak_rss_mb)|ERROR|crash|leak" || true
done
