#!/usr/bin/python3
"""A million (loss, load) rows through one call of the Python module from NumPy arrays, beside
the same rows through the command line's calculation in one process (`lines --input FILE
--format csv`, the rows as the module reads them: each float's repr), on one thread and on
every CPU. Prints each one's median wall time of a few runs and the ratio against the goal: the
module within 1.2 times the command line. Exits with 1 when a ratio misses it.

Usage: bench/python_rows.py [build dir] [rows] [runs]     (defaults: build 1000000 3)
A Release build with -DERLANG_LINES_PYTHON=ON; `taskset -c N` pins the one-thread runs."""

import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

GOAL = 1.2


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    sys.path.insert(0, str(build / "python"))
    import numpy as np

    import erlang_lines

    rng = np.random.default_rng(2022)
    losses = 10.0 ** rng.uniform(-4, -1, rows)
    loads = rng.uniform(0, 200, rows)
    cpus = len(os.sched_getaffinity(0))
    with tempfile.TemporaryDirectory() as folder:
        rows_file = pathlib.Path(folder) / "rows.txt"
        rows_file.write_text("".join(f"{a!r} {b!r}\n"
                                     for a, b in zip(losses.tolist(), loads.tolist())))
        program = [str(build / "erlang-lines"), "lines", "--input", str(rows_file), "--format", "csv"]
        missed = False
        print(f"{rows} rows, {runs} runs each, median wall seconds; {cpus} CPUs")
        for jobs in (1, cpus):
            def module():
                erlang_lines.lines(losses, loads, jobs=jobs)

            def command_line():
                subprocess.run(program + ["-j", str(jobs)], stdout=subprocess.DEVNULL, check=True)

            ours = median_seconds(module, runs)
            theirs = median_seconds(command_line, runs)
            ratio = ours / theirs
            missed |= ratio > GOAL
            print(f"jobs {jobs:>3}: module {ours:8.3f}  command line {theirs:8.3f}  "
                  f"ratio {ratio:5.2f} (goal: within {GOAL})")
        # Both give the same rows: the first thousand, compared line by line.
        first = "".join(f"{a!r} {b!r}\n" for a, b in zip(losses[:1000].tolist(), loads[:1000].tolist()))
        out = subprocess.run(program[:3] + ["-"] + program[4:], input=first, capture_output=True,
                             text=True, check=True).stdout.splitlines()[1:]
        counts = erlang_lines.lines(losses[:1000], loads[:1000], texts=True).lines.tolist()
        assert counts == [line.split(",")[2] for line in out], "the rows differ"
    size = sum(p.stat().st_size for p in (build / "python" / "erlang_lines").glob("_core*.so"))
    print(f"module _core: {size / 1e6:.1f} MB")
    return 1 if missed else 0


def median_seconds(work, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


if __name__ == "__main__":
    sys.exit(main())
