#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a fixed time on a copy of the seed corpus,
# so that the corpus kept in the repository stays as it is. A crash, a hang (a run longer than
# 10 s) or a leak ends this script with the fuzzer's non-zero status and the failing input under
# <build dir>/fuzz/artifacts. Without clang or its libFuzzer runtime it says why it skipped and
# succeeds.
#
# Usage: fuzz/run.sh [build dir] [seconds per target]     (defaults: build-fuzz 60)
set -euo pipefail
cd "$(dirname "$0")/.."
builddir=${1:-build-fuzz}
seconds=${2:-60}

skip() {
  echo "fuzzing skipped: $*"
  exit 0
}

command -v clang >/dev/null || skip "clang not found"
command -v clang++ >/dev/null || skip "clang++ not found"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
cat >"$probe/probe.cpp" <<'EOF'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
EOF
clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
  2>"$probe/log" || skip "clang++ cannot link a libFuzzer target: $(head -n 1 "$probe/log")"

CC=clang CXX=clang++ cmake -S . -B "$builddir" -DERLANG_LINES_FUZZERS=ON \
  -DERLANG_LINES_TESTS=OFF -DERLANG_LINES_BENCHMARKS=OFF
cmake --build "$builddir" -j "$(nproc)" --target texttoreal_fuzz console_fuzz values_fuzz \
  server_fuzz

artifacts="$builddir/fuzz/artifacts"
mkdir -p "$artifacts"
for target in texttoreal console values server; do
  corpus="$builddir/fuzz/corpus-$target"
  log="$builddir/fuzz/$target.log"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp fuzz/corpus/"$target"/* "$corpus"/
  echo "-- ${target}_fuzz for $seconds s"
  status=0
  "$builddir/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus" >"$log" 2>&1 ||
    status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "${target}_fuzz failed with status $status; the whole log is $log"
    exit "$status"
  fi
  grep -E '^(#[0-9]+[[:space:]]+DONE|Done [0-9]+ runs|stat::number_of_executed_units|stat::average_exec_per_sec)' "$log"
done
