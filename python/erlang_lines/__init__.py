"""The calculations of erlang-lines: the lines of a trunk group, its loss, its largest load,
the load offered to it (``lines``, ``loss``, ``load``, ``offered``), and capacity tables
(``table``).

The same code as the program's command line, its page and its dialogue computes every answer, in
the program's own 48-bit REAL arithmetic, so the answers here are bit for bit theirs.

Values
------
Each value may be a number or a text, alone or in a sequence or a NumPy array; the values of a
call broadcast together as NumPy's do. A text is read as the command line reads a typed value
(``"1%"``, ``"2.5E3"``, ``"0.01"``); a float is read as the text of its shortest decimal, its
``repr`` (``0.01`` as ``"0.01"``, ``10.0`` as ``"10.0"``); an int as its digits. So
``lines(0.01, 10) == lines("0.01", "10")``, and both are the command line's
``erlang-lines lines 0.01 10``. A value the command line refuses raises ValueError with the
command line's message.

Answers
-------
Scalars give scalars and arrays give arrays of the broadcast shape: line counts as int64 (-1 for
a row without an answer), losses and loads as float64 (NaN without an answer). A float64 holds
every REAL exactly, so the values are the full REALs, not their printed digits. ``rows=True``
gives every value of the rows with the reason of each row without an answer; ``texts=True``
gives the command line's texts of the rows, byte for byte the cells of its CSV.

The work runs with the interpreter's lock released, on ``jobs`` threads as the command line's
``-j`` (all the CPUs the process may use unless given); a large array is shared among them.

>>> import erlang_lines
>>> erlang_lines.lines(0.01, 10)
18
>>> erlang_lines.lines("1%", [5, 10, 20]).tolist()
[11, 18, 30]
"""

import inspect

import numpy as np

from . import _core
from ._calls import (_LINES, _LOAD, _LOSS, _OFFERED, _OPTIONS, _OWN, _VALUES, Rows, _call,
                     _model, _refused, _signature, _text, _texts, models)

__version__ = _core.__version__
__all__ = ["Rows", "lines", "load", "loss", "models", "offered", "table", "__version__"]
Rows.__module__ = __name__


_COMMON = """
    {options} : optional
        A loss model's options, each a keyword from the program's table of models
        (``erlang_lines.models``) under its command-line option's name: a value option
        (``recall="50%"``, ``sources=250``) broadcasts with the values, a switch
        (``per_idle_source=True``, ``queue=True``) holds for the whole call.
    holding, busy_hour_share, unit : number or text, optional
        The loads' conversion, as the command line's ``--holding TIME`` (the loads are calls of
        that mean holding time, ``"180"``, ``"3m"``), ``--busy-hour-share SHARE`` (minutes a day,
        ``"19%"``) and ``--unit ccs``; one for the whole call. ``rows=True`` then adds
        ``erlangs``, the load in Erlangs of each row.
    carried : bool
        ``rows=True`` and ``texts=True`` add the traffic carried and the occupancy per line.
    jobs : int, optional
        Threads, as the command line's ``-j``; all the CPUs the process may use by default.
    rows : bool
        A Rows of every value of the rows instead: the answer, ``blocking``, the computed
        columns that the model's rows show (float64, NaN without an answer) and ``reason``
        ("" where answered).
    texts : bool
        A Rows of the command line's texts instead, by the columns of its CSV, byte for byte
        its cells ("" where a row has none).

"""
_RAISES = """
    Raises
    ------
    ValueError
        A value that the command line refuses, with its message; ``.index`` is the refused
        value's place in the broadcast shape and ``.parameter`` its name.
    TypeError
        A value that is neither a number nor a text, a switch that is not True or False.
"""


def lines(loss, load, **keywords):
    """The smallest number of lines whose loss is below ``loss`` at ``load`` Erlangs.

    Parameters
    ----------
    loss : number, text or array
        The permitted loss, above 0 and below 1 (``0.01``, ``"1%"``).
    load : number, text or array
        The offered load in Erlangs, 0 or more.
    {common}
    Returns
    -------
    int or numpy.ndarray of int64
        The line counts; -1 for a row without an answer (its reason with ``rows=True``).
    {raises}

    Examples
    --------
    >>> lines(0.01, 10)
    18
    >>> lines(0.01, 10) == lines("0.01", "10") == lines("1%", 10)
    True
    >>> lines([0.01, 0.001], [[10], [100]]).tolist()
    [[18, 21], [117, 128]]
    >>> lines("3%", 5.5, recall="50%")
    11
    >>> lines(1e-30, 1e6)
    -1
    >>> lines(1e-30, 1e6, rows=True).reason
    'more than 1,000,000 lines'
    """
    return _call(_LINES, "lines", loss, load, keywords)


def loss(lines, load, **keywords):
    """The loss (blocking) that ``lines`` lines meet at ``load`` Erlangs.

    Parameters
    ----------
    lines : int, text or array
        The number of lines, a whole number from 1 to 1000000.
    load : number, text or array
        The offered load in Erlangs, 0 or more.
    {common}
    Returns
    -------
    float or numpy.ndarray of float64
        The losses, each the REAL exactly; NaN for a row without an answer.
    {raises}

    Examples
    --------
    >>> loss(18, 10)
    0.0071424381578921725
    >>> loss(18, 10, texts=True).blocking
    '0.00714244'
    >>> loss([5, 10], 2, sources=10).round(7).tolist()
    [0.01635, 0.0]
    """
    return _call(_LOSS, "loss", lines, load, keywords)


def load(lines, loss, **keywords):
    """The largest load of five significant digits that ``lines`` lines take at ``loss``.

    Parameters
    ----------
    lines : int, text or array
        The number of lines, a whole number from 1 to 1000000.
    loss : number, text or array
        The permitted loss, above 0 and below 1.
    {common}
    Returns
    -------
    float or numpy.ndarray of float64
        The loads as read from their five digits (the REAL exactly); NaN without an answer.
    {raises}

    Examples
    --------
    >>> load(18, 0.01)
    10.436000000001513
    >>> load(18, 0.01, texts=True).load
    '10.436'
    >>> r = load(18, [0.01, 0.02], rows=True)
    >>> r.load.tolist(), r.blocking.round(6).tolist()
    ([10.436000000001513, 11.490000000005239], [0.009994, 0.01999])
    """
    return _call(_LOAD, "load", lines, loss, keywords)


def offered(lines, carried, *, unit=None, jobs=None, rows=False, texts=False):
    """The load offered to ``lines`` lines of plain Erlang B that carry ``carried`` Erlangs.

    The largest load A of five significant digits whose carried traffic A * (1 - E(lines, A)) is
    at most the carried traffic, while A plus one unit of its fifth digit carries more: the
    command line's ``erlang-lines offered``.

    Parameters
    ----------
    lines : int, text or array
        The number of lines, a whole number from 1 to 1000000.
    carried : number, text or array
        The carried traffic as measured, the mean number of busy lines, from 0 up to below the
        lines.
    unit : text, optional
        ``"ccs"``: the carried traffic and the offered loads in hundred call seconds.
    jobs, rows, texts
        As for ``lines``; ``rows=True`` gives ``load``, ``blocking`` (at the offered load),
        ``erlangs`` under ``unit="ccs"`` and ``reason``.

    Returns
    -------
    float or numpy.ndarray of float64
        The offered loads as read from their five digits (the REAL exactly); NaN without one.

    Raises
    ------
    ValueError
        A value that the command line refuses, with its message.

    Examples
    --------
    >>> offered(10, 5)
    5.1040999999968335
    >>> offered(10, [5, 9.99], texts=True).load.tolist()
    ['5.1041', '1007.9']
    """
    own = {"unit": unit, "jobs": jobs, "rows": rows, "texts": texts}
    return _call(_OFFERED, "offered", lines, carried, own)


def table(*, lines=None, load=None, loss=None, jobs=None, texts=False, **model):
    """A capacity table as engineers file it, the command line's ``erlang-lines table``.

    With ``lines`` down the side each cell is the largest load of five significant digits that
    the row's lines take at the column's loss, exactly as ``load`` gives it; with ``load`` each
    cell is the number of lines the row's load needs, exactly as ``lines`` gives it.

    Parameters
    ----------
    lines, load : number, text or sequence
        The side: give one of them. A text may be a range ``"FROM:TO:STEP"``, a row each.
    loss : number, text or sequence, optional
        The columns; the grades of published tables when not given (0.001% to 40%).
    {options} : optional
        A loss model's options, as for ``lines``; each one value for the whole table.
    jobs : int, optional
        Threads, as the command line's ``-j``.
    texts : bool
        The cells as the command line's texts (its CSV's, "" without an answer).

    Returns
    -------
    Rows
        ``side`` ("lines" or "load"), ``rows`` and ``losses`` (the values as given, texts),
        ``title``, ``cells`` (a 2-D array: float64 loads, NaN without an answer, or int64 lines,
        -1 without one; texts with ``texts=True``) and ``reasons`` (2-D, "" where answered).

    Raises
    ------
    ValueError
        A value that the command line refuses, with its message.
    TypeError
        Neither or both of ``lines`` and ``load``; a value neither a number nor a text.

    Examples
    --------
    >>> t = table(lines=[10, 20], loss=["1%", "5%"])
    >>> t.cells.tolist()
    [[4.461100000000442, 6.215700000000652], [12.029999999998836, 15.248999999996158]]
    >>> table(load=[10, 1e7], loss="1%", texts=True).cells.tolist()
    [['18'], ['']]
    """
    if (lines is None) == (load is None):
        raise TypeError("table() takes lines= or load=, one of them")
    values, switches = _model("table", model)
    side = "lines" if lines is not None else "load"
    rows = _texts(lines if lines is not None else load, side)
    losses = [] if loss is None else _texts(loss, "loss")
    result = _core.table(_LOAD if lines is not None else _LINES, rows, losses,
                         {name: _text(value, name) for name, value in values.items()}, switches,
                         _core.threads(jobs))
    if "refused" in result:
        raise _refused(result, ())
    dtype = np.int64 if side == "load" else np.float64
    cells = np.array(result["cells"], dtype=str) if texts else np.array(result["values"], dtype=dtype)
    width = len(result["losses"])
    return Rows(side=result["side"], rows=np.array(result["rows"], dtype=str),
                losses=np.array(result["losses"], dtype=str), title=result["title"],
                cells=cells.reshape(len(result["rows"]), width),
                reasons=np.array(result["reasons"], dtype=str).reshape(len(result["rows"]), width))


for _function, _names in ((lines, _VALUES[_LINES]), (loss, _VALUES[_LOSS]), (load, _VALUES[_LOAD])):
    _function.__signature__ = _signature(*_names)
    _function.__doc__ = (_function.__doc__.replace("    {common}\n", _COMMON.lstrip("\n").replace("{options}", ", ".join(_OPTIONS)))
                         .replace("    {raises}\n", _RAISES))
del _function, _names
table.__doc__ = table.__doc__.replace("{options}", ", ".join(_OPTIONS))
table.__signature__ = inspect.Signature(
    [inspect.Parameter(name, inspect.Parameter.KEYWORD_ONLY, default=None)
     for name in ("lines", "load", "loss")]
    + [inspect.Parameter(name, inspect.Parameter.KEYWORD_ONLY,
                         default=False if option["switch"] else None)
       for name, option in _OPTIONS.items()]
    + [inspect.Parameter("jobs", inspect.Parameter.KEYWORD_ONLY, default=None),
       inspect.Parameter("texts", inspect.Parameter.KEYWORD_ONLY, default=False)])
