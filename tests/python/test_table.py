"""The capacity table: the command line's table in its CSV's texts byte for byte, each cell the
answer of load or lines for the same values, and its refusals."""

import csv
import io
import os
import subprocess

import numpy as np
import pytest

from erlang_lines import lines, load, table


def table_csv(rows, widths):
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\r\n")
    writer.writerow(widths)
    writer.writerows(rows)
    return out.getvalue().encode()


@pytest.mark.parametrize("side, values, losses, model", [
    ("lines", ["10", "20:40:10", "1000000"], ["1%", "0.0000001%", "5%"], {}),
    ("load", ["10", "2.5E3", "1e7"], ["0.1%", "1%"], {}),
    ("lines", ["5", "12"], [], {"recall": "50%"}),
    ("load", ["20", "30"], ["1%"], {"sources": "100"}),
])
def test_the_tables_texts_are_the_command_lines(program, side, values, losses, model):
    args = ["table"] + sum([[f"--{side}", v] for v in values], [])
    args += sum([["--loss", v] for v in losses], [])
    args += sum([[f"--{k}", v] for k, v in model.items()], [])
    expected = program(*args, "--format", "csv")
    found = table(**{side: values}, loss=losses or None, texts=True, **model)
    reasons = [found.rows.tolist()[i:i + 1] + found.cells[i].tolist()
               + [reasons_of(found.losses, found.reasons[i])] for i in range(len(found.rows))]
    assert table_csv(reasons, [side] + found.losses.tolist() + ["reasons"]) == expected


def reasons_of(losses, reasons):
    """The reasons column: each reason once with the losses it stands for."""
    grouped = {}
    for loss_text, reason in zip(losses, reasons):
        if reason:
            grouped.setdefault(reason, []).append(loss_text)
    return "; ".join(f"{' '.join(v)}: {k}" for k, v in grouped.items())


def test_each_cell_is_the_answer_of_load_or_lines():
    found = table(lines=[10, 20, 30], loss=[0.01, 0.05])
    assert found.cells.tolist() == load([[10], [20], [30]], [0.01, 0.05]).tolist()
    found = table(load=[1, 10, 1e7], loss=["1%", "0.1%"])
    assert found.cells.dtype == np.int64
    assert found.cells.tolist() == lines(["1%", "0.1%"], [[1], [10], [1e7]]).tolist()
    assert found.reasons[2].tolist() == ["more than 1,000,000 lines"] * 2
    assert len(table(lines=12).losses) == 14  # the published grades


def test_a_table_refuses_as_the_command_line_does():
    with pytest.raises(ValueError, match="lines '0' must be a whole number from 1 to 1000000"):
        table(lines=[0])
    with pytest.raises(TypeError, match="one of them"):
        table(loss=0.01)
    with pytest.raises(TypeError, match="one of them"):
        table(lines=10, load=10)
    with pytest.raises(TypeError, match="takes numbers and texts, not NoneType"):
        table(lines=[10, None])
