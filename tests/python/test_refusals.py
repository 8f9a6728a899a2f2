"""Every refusal: a value the command line refuses raises ValueError with its message (the
model's options named as the keywords name them), anything else a TypeError that says why."""

import os
import re
import subprocess

import numpy as np
import pytest

import erlang_lines
from erlang_lines import lines, load, loss, offered


def command_line_message(*args):
    """What the command line says on its standard error when it refuses the arguments."""
    program = os.environ.get("ERLANG_LINES_PROGRAM")
    if not program:
        pytest.skip("ERLANG_LINES_PROGRAM names no program to compare with")
    done = subprocess.run([program, *args], capture_output=True, timeout=60)
    assert done.returncode == 2, done
    message = done.stderr.decode().removeprefix("erlang-lines: ").removesuffix("\n")
    # The keywords' names for the flags: --per-idle-source is per_idle_source.
    return re.sub(r"--([a-z]+(?:-[a-z]+)*)", lambda m: m.group(1).replace("-", "_"), message)


# A call of the module and the same values on the command line.
REFUSED = [
    (lambda: lines(0, 10), ["lines", "0", "10"]),
    (lambda: lines(1, 10), ["lines", "1", "10"]),
    (lambda: lines("100%", 10), ["lines", "100%", "10"]),
    (lambda: lines("0,01", 10), ["lines", "0,01", "10"]),
    (lambda: lines("1.5.%", 10), ["lines", "1.5.%", "10"]),
    (lambda: lines(0.01, -1), ["lines", "0.01", "-1"]),
    (lambda: lines(0.01, float("inf")), ["lines", "0.01", "inf"]),
    (lambda: lines(0.01, float("nan")), ["lines", "0.01", "nan"]),
    (lambda: lines(0.01, 1e99), ["lines", "0.01", "1e+99"]),
    (lambda: lines(0.01, "7" * 70), ["lines", "0.01", "7" * 70]),
    (lambda: lines(0.01, ""), ["lines", "0.01", ""]),
    (lambda: lines(-0.0, 10), ["lines", "-0.0", "10"]),
    (lambda: loss(0, 10), ["loss", "0", "10"]),
    (lambda: loss(1.5, 10), ["loss", "1.5", "10"]),
    (lambda: loss(2_000_000, 10), ["loss", "2000000", "10"]),
    (lambda: load(10, 0), ["load", "10", "0"]),
    (lambda: load(10, "2"), ["load", "10", "2"]),
    (lambda: lines(0.01, 10, recall=1), ["lines", "--recall", "1", "0.01", "10"]),
    (lambda: lines(0.01, 10, recall=0.2, sources=10),
     ["lines", "--recall", "0.2", "--sources", "10", "0.01", "10"]),
    (lambda: lines(0.01, 10, per_idle_source=True), ["lines", "--per-idle-source", "0.01", "10"]),
    (lambda: lines(0.01, 20, sources=10), ["lines", "--sources", "10", "0.01", "20"]),
    (lambda: lines(0.01, 2, sources=1.5), ["lines", "--sources", "1.5", "0.01", "2"]),
    (lambda: lines(0.01, 10, holding=0), ["lines", "--holding", "0", "0.01", "10"]),
    (lambda: lines(0.01, 10, holding="3d"), ["lines", "--holding", "3d", "0.01", "10"]),
    (lambda: lines(0.01, 10, busy_hour_share=1.5),
     ["lines", "--busy-hour-share", "1.5", "0.01", "10"]),
    (lambda: lines(0.01, 10, unit="ccs", holding=180),
     ["lines", "--unit", "ccs", "--holding", "180", "0.01", "10"]),
    (lambda: lines(0.01, 10, unit="calls"), ["lines", "--unit", "calls", "0.01", "10"]),
    (lambda: offered(10, 10), ["offered", "10", "10"]),
    (lambda: offered(10, -1), ["offered", "10", "-1"]),
    (lambda: offered(0, 1), ["offered", "0", "1"]),
    (lambda: offered(10, 5, unit="erlang"), ["offered", "--unit", "erlang", "10", "5"]),
    (lambda: lines(0.01, 10, jobs=0), ["lines", "-j", "0", "0.01", "10"]),
    (lambda: lines(0.01, 10, jobs="many"), ["lines", "-j", "many", "0.01", "10"]),
]


@pytest.mark.parametrize("call, args", REFUSED, ids=[" ".join(a) for _, a in REFUSED])
def test_a_refusal_says_what_the_command_line_says(call, args):
    with pytest.raises(ValueError) as refused:
        call()
    assert str(refused.value) == command_line_message(*args)


@pytest.mark.parametrize("call, message", [
    (lambda: lines("0.01:0.05:0.01", 10), "loss '0.01:0.05:0.01' is one value, not a range"),
    (lambda: loss("1:5:1", 10), "lines '1:5:1' is one whole number, not a range"),
    (lambda: lines(0.01, 10, recall="0:0.5:0.1"), "recall '0:0.5:0.1' is one value, not a range"),
])
def test_a_range_is_refused_for_an_array_gives_many(call, message):
    with pytest.raises(ValueError, match=re.escape(message + ": an array gives many")):
        call()


def test_the_refusal_names_the_first_refused_place_of_the_shape():
    with pytest.raises(ValueError) as refused:
        lines([[0.01, 0.02], [0.5, 2]], 10)
    assert refused.value.index == (1, 1) and refused.value.parameter == "loss"
    losses = np.full(200_000, 0.01)
    losses[[120_000, 150_001, 199_999]] = [3.0, 0.0, 5.0]
    for jobs in (1, 8):
        with pytest.raises(ValueError, match="loss '3.0' must be below 1") as refused:
            lines(losses, 10, jobs=jobs)
        assert refused.value.index == (120_000,)


@pytest.mark.parametrize("call, message", [
    (lambda: lines(True, 10), "loss takes numbers and texts, not bool"),
    (lambda: lines(0.01, [10, None]), "load takes numbers and texts, not NoneType"),
    (lambda: lines(0.01, b"10"), "load takes numbers and texts, not |S2"),
    (lambda: lines(0.01, 10 + 1j), "load takes numbers and texts, not complex128"),
    (lambda: loss(18, 10, sources=[10, object()]), "sources takes numbers and texts, not object"),
    (lambda: lines(0.01, 10, sources=10, per_idle_source=1), "per_idle_source is a switch"),
    (lambda: lines(0.01, 10, retries=0.5), "lines() got an unexpected keyword argument 'retries'"),
    (lambda: lines(0.01, 10, holding=[180, 200]), "holding takes numbers and texts, not list"),
    (lambda: lines(0.01, 10, carried="yes"), "carried is a switch"),
    (lambda: offered(10, 5, recall=0.5), "unexpected keyword argument 'recall'"),
])
def test_what_is_neither_a_number_nor_a_text_is_a_type_error(call, message):
    with pytest.raises(TypeError, match=re.escape(message)):
        call()


def test_a_refused_call_leaves_the_module_working():
    with pytest.raises(ValueError):
        lines(np.full(10_000, 2.0), 10)
    assert erlang_lines.lines(0.01, 10) == 18
