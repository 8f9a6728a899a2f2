"""The published examples: the README's rows of Erlang B and of the models, a table of Erlang B
against exact fractions, the docstrings' examples, and the example of docs/ run as a user runs
it."""

import doctest
import os
import subprocess
import sys
from fractions import Fraction

import numpy as np
import pytest

import erlang_lines
from conftest import SOURCE
from erlang_lines import lines, load, loss


def test_the_readmes_rows():
    assert load(15, "1%", texts=True).load == "8.1080"
    shown = lines(0.01, [10, 20], texts=True)
    assert shown.lines.tolist() == ["18", "30"]
    assert shown.blocking.tolist() == ["0.00714244", "0.00845750"]
    retries = lines("3%", 5.5, recall="50%", texts=True)
    assert (retries.lines, retries.blocking, retries.offered) == ("11", "0.0150398", "5.54167")
    assert lines("3%", 5.5) == 10
    retries = loss(1000, 1500, recall=0.2, texts=True)
    assert (retries.blocking, retries.offered) == ("0.385741", "1625.40")
    sources = lines("1%", 75, sources=250, texts=True)
    assert (sources.lines, sources.blocking) == ("88", "0.00995089")
    assert loss(5, 2, sources=10, texts=True).blocking == "0.0163500"


def test_the_readmes_rows_of_calls_that_wait():
    r = loss([13, 14], 10, queue=True, service_time=180, within=20, texts=True)
    assert r.waiting.tolist() == ["0.285270", "0.174132"]
    assert r.mean_wait.tolist() == ["17.1162", "7.83594"]
    assert r.service_level.tolist() == ["0.795595", "0.888350"]
    assert lines("80%", 10, queue=True, service_time="3m", within="20s") == 14
    assert lines("80%", 200, queue=True, holding=180, within=20) == 14
    # The service level goes with within= only, as its column does.
    assert "service_level" not in loss(14, 10, queue=True, service_time=180, rows=True)
    assert loss(14, 10, queue=True, service_time=180, within=20, rows=True).service_level == (
        pytest.approx(0.888350, abs=1e-6))
    with pytest.raises(ValueError, match="needs the mean holding time"):
        lines("80%", 10, queue=True, within=20)


def exact_lines(permitted, offered):
    """The smallest N whose Erlang loss B(N, A) is below the loss, in exact fractions."""
    permitted, offered = Fraction(permitted), Fraction(offered)
    blocking, n = Fraction(1), 0
    while blocking >= permitted:
        n += 1
        blocking = offered * blocking / (n + offered * blocking)
    return n


@pytest.mark.parametrize("permitted", ["0.001", "0.01", "0.02", "0.05", "0.1"])
def test_the_table_of_erlang_b(permitted):
    offered = ["1", "2.5", "5", "10", "20", "50", "100", "250"]
    expected = [exact_lines(permitted, a) for a in offered]
    assert lines(permitted, offered).tolist() == expected
    assert lines(float(permitted), [float(a) for a in offered]).tolist() == expected


def test_the_docstrings_examples():
    failed, attempted = doctest.testmod(erlang_lines, optionflags=doctest.ELLIPSIS)
    assert attempted > 10 and failed == 0


def test_the_readmes_python_session():
    readme = (SOURCE / "README.md").read_text()
    session = readme.split("```python\n", 1)[1].split("```", 1)[0]
    test = doctest.DocTestParser().get_doctest(session, {}, "README.md", "README.md", 0)
    runner = doctest.DocTestRunner()
    runner.run(test)
    assert runner.summarize(verbose=False) == (0, len(test.examples)) and test.examples


def test_the_version_is_the_programs(program):
    assert program("--version").decode().split()[-1] == erlang_lines.__version__


def test_the_example_of_docs_runs():
    done = subprocess.run([sys.executable, str(SOURCE / "docs" / "python-example.py")],
                          capture_output=True, text=True, timeout=300, env=os.environ)
    assert done.returncode == 0, done.stderr
    out = done.stdout
    assert "north-1" in out and "lines" in out
    try:
        import pandas  # noqa: F401
    except ImportError:
        assert "pandas is not installed" in out
    else:
        assert "with pandas" in out
