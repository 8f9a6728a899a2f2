"""The module against the command line on random rows: the same counts, the texts of its CSV byte
for byte, and values that are the full REALs behind its printed digits."""

import csv
import io
import random
import struct
from decimal import Decimal

import numpy as np
import pytest

import erlang_lines


def random_loss(rng):
    """A permitted loss in one of the forms a user types or a float."""
    value = rng.choice([rng.uniform(1e-5, 0.3), 10 ** rng.uniform(-9, -1)])
    form = rng.randrange(4)
    if form == 0:
        return value
    if form == 1 and value >= 1e-4:
        return f"{value * 100:.4f}".rstrip("0").rstrip(".") + "%"
    if form == 2:
        return f"{value:.4E}"
    return f"{value:.5f}".rstrip("0") if value >= 1e-4 else f"{value:.3e}"


def random_load(rng, below=400.0):
    value = rng.uniform(0, below)
    form = rng.randrange(3)
    return value if form == 0 else int(value) if form == 1 else f"{value:.6g}"


def as_typed(value):
    """The text the command line is given for a value of the module."""
    return repr(value) if isinstance(value, float) else str(value)


def shows(value, text, digits=6):
    """Whether a value is the REAL behind a text of the rows: the program's own digits of it
    are the text, and its exact value lies within half a unit of the text's last digit (and the
    little that the program's twelve digits of a REAL may differ from it, near a tie)."""
    if erlang_lines._core.significant(value, digits) != text:
        return False
    shown = Decimal(text)
    half_unit = Decimal(1).scaleb(shown.adjusted() - digits + 1) / 2 if shown else Decimal(0)
    return abs(Decimal(value) - shown) <= half_unit + abs(shown) * Decimal("1e-10")


def is_real(value):
    """Whether a double is a REAL: 40 significant bits, so its 13 lowest fraction bits are 0."""
    (bits,) = struct.unpack("<Q", struct.pack("<d", value))
    return value == 0 or (bits & 0x1FFF == 0 and 2.0**-129 < abs(value) < 2.0**127)


def csv_bytes(columns):
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\r\n")
    names = list(columns)
    writer.writerow(names)
    writer.writerows(zip(*(columns[name].tolist() for name in names)))
    return out.getvalue().encode()


def command_line(program, question, pairs, options):
    text = "".join(f"{as_typed(a)} {as_typed(b)}\n" for a, b in pairs)
    out = program(question, *options, "--format", "csv", "--input", "-", stdin=text.encode())
    return out, list(csv.DictReader(io.StringIO(out.decode(), newline="")))


RNG = random.Random(2212)
# Each question under each model, with the rows' values and the model's keywords.
CASES = [
    # With rows without an answer: too many lines, an overflow, and a load of 0.
    ("lines", {}, [(random_loss(RNG), random_load(RNG)) for _ in range(400)]
     + [("1E-30", "1E6"), (0.01, "1.7E38"), (0.5, 0)]),
    ("loss", {}, [(RNG.randint(1, 500), random_load(RNG)) for _ in range(400)]
     + [(1000000, "1E38"), (3, 0)]),
    ("load", {}, [(RNG.randint(1, 120), random_loss(RNG)) for _ in range(150)]),
    ("lines", {"recall": "35%"}, [(random_loss(RNG), random_load(RNG, 150)) for _ in range(150)]),
    ("loss", {"recall": 0.2}, [(RNG.randint(1, 300), random_load(RNG)) for _ in range(150)]),
    ("lines", {"sources": 200}, [(random_loss(RNG), random_load(RNG, 190)) for _ in range(150)]),
    ("loss", {"sources": 300, "time_congestion": True},
     [(RNG.randint(1, 400), random_load(RNG, 290)) for _ in range(150)]),
    ("load", {"sources": 50, "per_idle_source": True},
     [(RNG.randint(1, 60), random_loss(RNG)) for _ in range(60)]),
    ("loss", {"queue": True, "service_time": 180, "within": 20},
     [(RNG.randint(1, 300), random_load(RNG, 300)) for _ in range(150)]),
    ("lines", {"queue": True, "service_time": "3m", "within": "20s"},
     [(f"{RNG.uniform(50, 99):.1f}%", random_load(RNG, 300)) for _ in range(100)]),
    ("offered", {}, [(n, random_load(RNG, n)) for n in (RNG.randint(1, 300) for _ in range(120))]),
    ("offered", {"unit": "ccs"},
     [(n, random_load(RNG, 36 * n)) for n in (RNG.randint(1, 200) for _ in range(60))]),
    # The loads' conversions and the carried traffic.
    ("lines", {"holding": "100s", "carried": True},
     [(random_loss(RNG), random_load(RNG, 9000)) for _ in range(150)]),
    ("loss", {"unit": "ccs", "carried": True},
     [(RNG.randint(1, 300), random_load(RNG, 9000)) for _ in range(150)]),
    ("load", {"busy_hour_share": "19%"}, [(RNG.randint(1, 80), random_loss(RNG)) for _ in range(40)]),
    ("loss", {"unit": "ccs", "recall": "20%"},
     [(RNG.randint(1, 300), random_load(RNG, 9000)) for _ in range(60)]),
    ("load", {"holding": 180, "recall": 0.3},
     [(RNG.randint(1, 40), random_loss(RNG)) for _ in range(30)]),
]


def flags(model):
    out = []
    for name, value in model.items():
        flag = "--" + name.replace("_", "-")
        out += [flag] if value is True else [flag, as_typed(value)]
    return out


@pytest.mark.parametrize("question, model, pairs", CASES,
                         ids=[f"{q}-{'-'.join(m) or 'plain'}" for q, m, _ in CASES])
def test_rows_agree_with_the_command_line(program, question, model, pairs):
    expected_bytes, expected = command_line(program, question, pairs, flags(model))
    function = getattr(erlang_lines, question)
    first = np.array([a for a, _ in pairs], dtype=object)
    second = np.array([b for _, b in pairs], dtype=object)

    texts = function(first, second, texts=True, **model)
    assert csv_bytes(texts) == expected_bytes

    found = function(first, second, rows=True, **model)
    for i, row in enumerate(expected):
        answered = row["reason"] == ""
        assert found.reason[i] == row["reason"], (i, pairs[i])
        if question == "lines":
            assert found.lines[i] == (int(row["lines"]) if answered else -1)
        if not answered:
            assert np.isnan(found.blocking[i])
            continue
        assert is_real(found.blocking[i])
        assert shows(found.blocking[i], row["blocking"]), (i, pairs[i])
        if question in ("load", "offered"):
            assert is_real(found.load[i])
            if found.load[i] == 0:  # the grid's bottom, whose five digits read as 0
                assert float(row["load"]) < 2.0**-127
            elif "erlangs" not in found or question == "offered":
                assert shows(found.load[i], row["load"], 5)
        computed = [m["computed"] for m in erlang_lines.models]
        for column in ["erlangs", "carried", "occupancy"] + sum(computed, []):
            if column in found:
                assert is_real(found[column][i])
                assert shows(found[column][i], row[column]), (column, i, pairs[i])
