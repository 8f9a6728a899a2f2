#!/usr/bin/env bash
# Load on the page server over loopback with wrk, bounded in time: the page and a one-row
# calculation side by side (2 threads, 32 connections); one calculation asked again and again,
# then a range of 100 loads, each with 64 connections for 10 seconds; then a page file and the
# calculation again with 2,000 kept-alive connections; then how long a request takes
# beside 200 idle connections. Prints requests per second, the 99th percentile of latency and
# the errors (socket errors and answers other than 2xx), which must be 0.
#
# Usage: bench/serve_load.sh [build dir] [seconds]     (defaults: build 10)
set -euo pipefail
cd "$(dirname "$0")/.."
builddir=${1:-build}
seconds=${2:-10}
program="$builddir/erlang-lines"
command -v wrk >/dev/null || { echo "wrk not found (apt-get install wrk)"; exit 1; }
[ -x "$program" ] || { echo "$program not built"; exit 1; }

# wrk holds a socket for each of its connections.
if [ "$(ulimit -Sn)" != unlimited ] && [ "$(ulimit -Sn)" -lt 2100 ]; then
  ulimit -Sn 2100 || echo "the open-file limit stays at $(ulimit -Sn): wrk will fail"
fi
out=$(mktemp)
"$program" serve --port 0 >"$out" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
base=$(head -n 1 "$out")
[ -n "$base" ] || { echo "the server wrote no address"; exit 1; }
echo "server at $base on $(nproc) CPUs"

status=0
run() {
  local name=$1 target=$2 connections=${3:-64} threads=${4:-4} log
  log=$(mktemp)
  timeout $((seconds + 20)) wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency \
    "$base$target" >"$log"
  local rps p99 socket non2xx
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$log")
  p99=$(awk '$1 == "99%" {print $2}' "$log")
  socket=$(awk '/Socket errors:/ {gsub(",", ""); print $4 + $6 + $8 + $10}' "$log")
  non2xx=$(awk '/Non-2xx or 3xx responses:/ {print $5}' "$log")
  local errors=$(( ${socket:-0} + ${non2xx:-0} ))
  printf '%-28s %10s requests/s   p99 %8s   errors %d\n' "$name" "$rps" "$p99" "$errors"
  [ "$errors" -eq 0 ] || { status=1; cat "$log"; }
  rm -f "$log"
}
# A one-row calculation beside the page itself, on the same 2 threads and 32 connections.
run "page, 32 connections" "" 32 2
run "one load, 32 connections" "api/lines?loss=0.01&load=100" 32 2
run "one load (loss 0.01, 100 E)" "api/lines?loss=0.01&load=100"
run "100 loads (1:100:1)" "api/lines?loss=0.01&load=1:100:1"
run "page file, 2000 connections" "style.css" 2000
run "one load, 2000 connections" "api/lines?loss=0.01&load=100" 2000

idle="$builddir/tests/server_process_test"
if [ -x "$idle" ]; then
  "$idle" --gtest_filter='*IdleConnections*' | grep 'idle connections took' || status=1
fi
exit "$status"
