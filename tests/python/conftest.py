"""What the module's tests share: the program built beside the module, run on rows."""

import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("ERLANG_LINES_SOURCE", pathlib.Path(__file__).parents[2]))


@pytest.fixture(scope="session")
def program():
    """Runs the command line with arguments (and standard input), giving its output's bytes."""
    path = os.environ.get("ERLANG_LINES_PROGRAM")
    if not path:
        pytest.skip("ERLANG_LINES_PROGRAM names no program to compare with")

    def run(*args, stdin=b""):
        done = subprocess.run([path, *args], input=stdin, capture_output=True, timeout=600)
        assert done.returncode in (0, 1), done.stderr
        return done.stdout

    return run
