#!/usr/bin/env bash
# Start-up as whole processes beside a minimal C++ program (iostream, one line to std::cout,
# g++ -O2, built into the build folder): the program's --version and a one-row `loss 10 10`, each
# run in turn with the minimal program, after a few runs of each that are not counted. Prints
# each one's median wall and CPU time and the medians of the ratios pair by pair, beside the
# goals: --version within 1.2 times the minimal program, `loss 10 10` within 1.3 times.
#
# Usage: bench/startup.sh [build dir] [runs]     (defaults: build 200)
set -euo pipefail
cd "$(dirname "$0")/.."
builddir=${1:-build}
runs=${2:-200}
program="$builddir/erlang-lines"
[ -x "$program" ] || { echo "$program not built"; exit 1; }
cxx=${CXX:-g++}

minimal="$builddir/startup_minimal"
timer="$builddir/startup_timer"
printf '#include <iostream>\nint main() { std::cout << "erlang-lines\\n"; }\n' |
  "$cxx" -O2 -x c++ -o "$minimal" -
"$cxx" -std=c++20 -O2 -o "$timer" bench/startup_timer.cpp

echo "$program beside $minimal, $runs runs each in turn, on $(nproc) CPUs"
echo "--version (goal: A/B wall within 1.2)"
"$timer" "$runs" "$program" --version --vs "$minimal"
echo "loss 10 10 (goal: A/B wall within 1.3)"
"$timer" "$runs" "$program" loss 10 10 --vs "$minimal"
