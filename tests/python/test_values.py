"""How the module takes values and gives answers: NumPy's broadcasting and dtypes, a float as the
text of its repr, numbers against texts, rows without an answer."""

import inspect
import random
import struct

import numpy as np
import pytest

import erlang_lines
from erlang_lines import lines, load, loss


def test_scalars_give_python_scalars_and_arrays_give_arrays_of_one_dtype():
    assert type(lines(0.01, 10)) is int
    assert type(loss(18, 10)) is float
    assert type(load(18, 0.01)) is float
    assert lines([0.01], [10]).dtype == np.int64
    assert loss([18], 10).dtype == np.float64
    assert load(np.array([18]), 0.01).dtype == np.float64
    assert lines(np.float64(0.01), np.int32(10)) == 18


def test_values_broadcast_as_numpy_does():
    losses = np.array([0.01, 0.001, "2%"], dtype=object)
    loads = np.array([[1.0], [10.0], [100.0], [1000.0]])
    grid = lines(losses, loads)
    assert grid.shape == (4, 3)
    for i, load_value in enumerate(loads[:, 0]):
        for j, loss_value in enumerate(losses):
            assert grid[i, j] == lines(loss_value, load_value)
    assert lines(0.01, np.arange(1, 7).reshape(2, 3)).shape == (2, 3)
    assert loss([[5], [10]], [1, 2, 3], sources=[20, 30, 40]).shape == (2, 3)
    with pytest.raises(ValueError, match="broadcast"):
        lines([0.01, 0.02], [1, 2, 3])


def test_no_rows_give_empty_arrays():
    assert lines([], []).shape == (0,)
    assert lines(np.zeros((0, 3)) + 0.01, 10).dtype == np.int64
    assert np.isnan(loss([], 10)).all()
    assert lines([], [], rows=True).reason.shape == (0,)


def test_a_float_is_the_text_of_its_repr():
    rng = random.Random(22)
    doubles = [rng.uniform(0, 1) for _ in range(300)]
    doubles += [10.0 ** rng.uniform(-30, 30) for _ in range(300)]
    # Any 52 bits of fraction, at powers of two that a REAL reaches.
    doubles += [struct.unpack("<d", struct.pack("<Q", (rng.randrange(1023 - 90, 1023 + 90) << 52)
                                                | rng.getrandbits(52)))[0] for _ in range(300)]
    doubles += [0.0, 1e16, 1e15, 1234567890123456.0, 1e-4, 1e-5, 0.1, 123.0, 1.5e-7, 2.5e20]
    shown = loss(1, np.array(doubles), texts=True).load
    assert shown.tolist() == [repr(x) for x in doubles]


@pytest.mark.parametrize("number, text", [
    (0.01, "0.01"), (0.001, "1E-3"), (0.01, "1%"), (0.035, "3.5%"), (0.25, "2.5E-1"),
])
def test_a_loss_as_a_number_or_a_text(number, text):
    loads = np.linspace(0, 300, 61)
    assert (lines(number, loads) == lines(text, loads)).all()
    assert (lines(number, loads) == lines(repr(number), loads)).all()


def test_texts_are_read_as_typed_and_shown_as_given():
    shown = lines(["1%", "0.01", "1E-2"], ["2.5E3", "2500", 2500.0], texts=True)
    assert shown.loss.tolist() == ["0.01", "0.01", "1E-2"]
    assert shown.load.tolist() == ["2.5E3", "2500", "2500.0"]
    assert len(set(shown.lines.tolist())) == 1
    assert lines("0.01", "10") == lines(0.01, 10) == lines(0.01, "10.0") == 18


def test_a_count_may_be_a_number_text_or_whole_float():
    assert loss(18, 10) == loss("18", 10) == loss(18.0, 10) == loss(np.uint8(18), 10)
    assert loss(18, 10, texts=True).lines == "18"
    assert loss("1.8E1", 10, texts=True).lines == "18"


def test_rows_without_an_answer_give_minus_one_nan_and_their_reason():
    found = lines([0.01, 1e-30], [10, 1e6], rows=True)
    assert found.lines.tolist() == [18, -1]
    assert np.isnan(found.blocking[1]) and not np.isnan(found.blocking[0])
    assert found.reason.tolist() == ["", "more than 1,000,000 lines"]
    assert lines(1e-30, 1e6) == -1
    none = load(5, 0.01, sources=5, per_idle_source=True, rows=True)
    assert np.isnan(none.load) and none.reason == (
        "these lines never block for these sources: no load is the largest")


def test_rows_name_the_models_computed_columns():
    found = loss([1000, 1200], 1500, recall=0.2, rows=True)
    assert set(found) == {"blocking", "offered", "reason"}
    assert found.offered[0] > 1500 and found.blocking[0] == loss(1000, 1500, recall=0.2)
    assert found.blocking[0] == pytest.approx(0.385741, abs=1e-6)
    shown = loss(1000, 1500, recall=0.2, texts=True)
    assert list(shown) == ["loss", "load", "lines", "blocking", "recall", "offered", "reason"]


def test_a_model_value_broadcasts_with_the_values():
    recalls = [0, 0.25, 0.5, 0.75]
    assert lines(0.03, 5.5, recall=recalls).tolist() == [lines(0.03, 5.5, recall=r) for r in recalls]
    assert lines(0.03, 5.5, recall=0) == lines(0.03, 5.5)


def test_the_models_come_from_the_programs_table():
    names = [model["name"] for model in erlang_lines.models]
    assert names[0] == "plain" and "retries" in names and "sources" in names
    signature = str(inspect.signature(lines))
    for model in erlang_lines.models:
        for option in model["options"]:
            assert option["name"] in signature


def test_the_stubs_name_every_option_of_the_table():
    stubs = (erlang_lines.__file__[: -len("__init__.py")] + "__init__.pyi")
    with open(stubs) as f:
        text = f.read()
    for model in erlang_lines.models:
        for option in model["options"]:
            assert text.count(f"    {option['name']}:") == 4, option["name"]


def test_threads_give_the_same_rows():
    rng = np.random.default_rng(7)
    losses = rng.uniform(1e-4, 0.2, 20000)
    loads = rng.uniform(0, 500, 20000)
    one = lines(losses, loads, jobs=1)
    assert (one == lines(losses, loads, jobs=8)).all()
    assert (one == lines(losses, loads)).all()
