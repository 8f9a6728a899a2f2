#!/usr/bin/env bash
# A file of 100,000 trunk groups as a spreadsheet saves it (a name, a site, the loss and the
# busy-hour load, comma-separated with a header line) through `lines --input`, on one core
# (-j 1, pinned with taskset) and on every CPU: the median wall time of a few runs each, and
# the largest resident memory. Then a 1,000,000-row file of two values a line, whose memory
# should stay within 64 MB. The rows go to /dev/null; the files are made in the build folder.
#
# Usage: bench/groups_input.sh [build dir] [runs]     (defaults: build 5)
set -euo pipefail
cd "$(dirname "$0")/.."
builddir=${1:-build}
runs=${2:-5}
program="$builddir/erlang-lines"
[ -x "$program" ] || { echo "$program not built"; exit 1; }

groups="$builddir/groups_100000.csv"
pairs="$builddir/pairs_1000000.txt"
# Loads from 0.5 to about 2000 E, losses of 0.1% to 5%: a mix like an operator's groups.
awk 'BEGIN { print "group,site,loss,load";
             split("0.001 0.005 0.01 0.02 0.05", loss, " ");
             for (i = 0; i < 100000; i++)
               printf "\"trunk %d\",site %d,%s,%.1f\n", i, i % 97, loss[i % 5 + 1],
                      0.5 + (i * 7919) % 20000 / 10 }' > "$groups"
awk 'BEGIN { for (i = 0; i < 1000000; i++) print (i % 2 ? "1% 1" : "0.02 2.5") }' > "$pairs"

# Median wall seconds and the largest resident kilobytes of runs of the command.
measure() {
  local walls=() peak=0
  for ((r = 0; r < runs; r++)); do
    local out
    out=$( { /usr/bin/time -f '%e %M' "$@" > /dev/null; } 2>&1 | tail -1)
    walls+=("${out% *}")
    (( ${out#* } > peak )) && peak=${out#* }
  done
  local median
  median=$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  printf '%8s s  %8s kB\n' "$median" "$peak"
}

cpus=$(nproc)
echo "$program, $runs runs each, $cpus CPUs"
printf '100,000 groups, one core (-j 1):   '
measure taskset -c 0 "$program" lines -j 1 --format csv --input "$groups"
printf '100,000 groups, %3d CPUs (-j %d): ' "$cpus" "$cpus"
measure "$program" lines -j "$cpus" --format csv --input "$groups"
printf '1,000,000 pairs, %3d CPUs:         ' "$cpus"
measure "$program" lines -j "$cpus" --format csv --input "$pairs"
