"""The interpreter's lock is released while the rows are computed: another thread runs, calls
the module too, and the large call's answers are those of the same rows on one thread."""

import signal
import threading
import time

import numpy as np
import pytest

from erlang_lines import lines, load


def test_a_second_thread_runs_during_a_large_call():
    done = threading.Event()
    finished = []

    def other():
        while not done.is_set():
            assert lines(0.01, 10) == 18
            finished.append(time.monotonic())

    # A few rows of a million lines each: the work is all in the calculation, none in Python.
    started = threading.Thread(target=other)
    started.start()
    try:
        begun = time.monotonic()
        found = load([1_000_000] * 6, 0.01, jobs=1)
        ended = time.monotonic()
    finally:
        done.set()
        started.join(timeout=120)
    assert not started.is_alive()
    assert (found == 1010000.0).all()
    # The other thread's calls went on through the middle of the large one, not only around it.
    third = (ended - begun) / 3
    assert any(begun + third < at < ended - third for at in finished)


def test_large_arrays_are_shared_among_threads_with_the_same_rows():
    rng = np.random.default_rng(21)
    losses = rng.uniform(1e-6, 0.5, 300_000)
    loads = rng.uniform(0, 2000, 300_000)
    assert (lines(losses, loads, jobs=1) == lines(losses, loads, jobs=16)).all()


def test_an_interrupt_stops_a_long_call():
    # Some thousands of rows of a million lines each: minutes of work, stopped after a moment.
    main = threading.main_thread().ident
    interrupt = threading.Timer(0.5, signal.pthread_kill, (main, signal.SIGINT))
    begun = time.monotonic()
    interrupt.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            load([1_000_000] * 3000, 0.01, jobs=2)
    finally:
        interrupt.cancel()
    # Generous: the whole call would take many minutes.
    assert time.monotonic() - begun < 120
    assert load(18, 0.01) == load("18", "0.01")
