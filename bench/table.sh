#!/bin/sh
# The capacity table of 1 to 1000 lines at the 14 published grades against the same cells as one
# `load --lines 1:1000:1` run with the 14 losses, as whole processes timed by farm-bench, pair by
# pair, on one thread and on every CPU. The goal: a ratio (table / load) of at most 0.5.
#
#     bench/table.sh [build dir] [runs]
set -eu
build=${1:-build-bench}
runs=${2:-9}
program=$build/erlang-lines
grades="0.001% 0.005% 0.01% 0.05% 0.1% 0.2% 0.5% 1% 2% 3% 5% 10% 20% 40%"
cpus=$(nproc)
for jobs in 1 "$cpus"; do
  echo "== -j $jobs"
  farm-bench -n "$runs" --timeout 600 \
    --vs "$program load -j $jobs --format csv --lines 1:1000:1 $grades" \
    -- "$program" table -j "$jobs" --format csv --lines 1:1000:1
done
