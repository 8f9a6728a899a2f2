#!/bin/sh
# A print spooler backend for the spooler test: each job's bytes go, as they came, to
# ../../out/job-<id> beside the backend directory (the test's own scheduler directory).
# Written under a temporary name and then renamed, so that a reader never sees half a job.
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Test capture"'
  exit 0
fi
out="$(dirname "$0")/../../out"
if [ $# -ge 6 ]; then
  cat "$6" >"$out/.job-$1" || exit 1
else
  cat >"$out/.job-$1" || exit 1
fi
mv "$out/.job-$1" "$out/job-$1"
