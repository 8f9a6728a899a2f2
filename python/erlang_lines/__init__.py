"""The calculations of erlang-lines: the lines of a trunk group, its loss, its largest load.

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

__version__ = _core.__version__
__all__ = ["Rows", "lines", "load", "loss", "models", "__version__"]

_LINES, _LOSS, _LOAD = 0, 1, 2
# The names of each question's two values, in the command line's order.
_VALUES = {_LINES: ("loss", "load"), _LOSS: ("lines", "load"), _LOAD: ("lines", "loss")}

#: The loss models as the program's table holds them: each a dict with its ``name``, its
#: ``options`` (each with its ``name``, the keyword here, its command-line ``flag``, whether it is
#: a ``switch``, its value's ``kind`` and its ``help``) and its ``computed`` columns. Plain
#: Erlang B comes first, without options.
models = tuple(_core.models())
_OPTIONS = {option["name"]: option for model in models for option in model["options"]}
# The keywords of every question beside the models': the loads' conversion (read once for the
# call), the carried traffic, the threads and the form of the answer.
_TRAFFIC = {"holding": None, "busy_hour_share": None, "unit": None, "carried": False}
_OWN = {**_TRAFFIC, "jobs": None, "rows": False, "texts": False}


class Rows(dict):
    """The values of a call's rows by column name, also as attributes (``r.lines``)."""

    def __getattr__(self, name):
        try:
            return self[name]
        except KeyError:
            raise AttributeError(name) from None


def _array(value, name):
    """A value or array as the compiled part reads it: float64, int64 or objects."""
    array = np.asarray(value)
    kind = array.dtype.kind
    if kind == "f":
        return array.astype(np.float64, copy=False)
    if kind in "iu" and (kind == "i" or array.size == 0 or array.max() <= np.iinfo(np.int64).max):
        return array.astype(np.int64, copy=False)
    if kind in "iuUSO" and kind != "S":
        return array.astype(object)
    what = "bool" if kind == "b" else str(array.dtype)
    raise TypeError(f"{name} takes numbers and texts, not {what}")


def _model(function, keywords):
    """The model's value options and its switches that are on, from the keywords."""
    values, switches = {}, []
    for name, value in keywords.items():
        option = _OPTIONS.get(name)
        if option is None:
            raise TypeError(f"{function}() got an unexpected keyword argument '{name}'")
        if not option["switch"]:
            if value is not None:
                values[name] = value
        elif value is True:
            switches.append(name)
        elif value is not False and value is not None:
            raise TypeError(f"{name} is a switch: True or False")
    return values, switches


def _traffic(own):
    """The conversion's values as the command line's texts, and whether carried is on."""
    traffic = {}
    for name in ("holding", "busy_hour_share", "unit"):
        value = own[name]
        if value is None:
            continue
        if isinstance(value, bool) or not isinstance(value, (str, int, float)):
            raise TypeError(f"{name} takes a number or a text, not {type(value).__name__}")
        traffic[name] = repr(float(value)) if isinstance(value, float) else str(value)
    if not isinstance(own["carried"], bool):
        raise TypeError("carried is a switch: True or False")
    traffic["carried"] = own["carried"]
    return traffic


def _refused(result, shape):
    row, message, parameter = result["refused"]
    error = ValueError(message)
    error.parameter = parameter
    error.index = tuple(int(i) for i in np.unravel_index(row, shape)) if shape else ()
    return error


def _answer(question, result, shape, own):
    rows, texts = own["rows"], own["texts"]
    scalar = shape == ()

    def shaped(array):
        array = np.asarray(array).reshape(shape)
        return array.item() if scalar else array

    if texts:
        return Rows((name, shaped(np.array(cells, dtype=str)))
                    for name, cells in result["cells"].items())
    main = {_LINES: "lines", _LOSS: "blocking", _LOAD: "load"}[question]
    if not rows:
        return shaped(result[main])
    found = Rows()
    if question == _LINES:
        found["lines"] = shaped(result["lines"])
    if question == _LOAD:
        found["load"] = shaped(result["load"])
    found["blocking"] = shaped(result["blocking"])
    if any(own[name] is not None for name in ("holding", "busy_hour_share", "unit")):
        found["erlangs"] = shaped(result["erlangs"])
    for name, values in result["computed"].items():
        found[name] = shaped(values)
    if own["carried"]:
        found["carried"] = shaped(result["carried"])
        found["occupancy"] = shaped(result["occupancy"])
    found["reason"] = shaped(np.array(result["reasons"], dtype=str)[result["reason"]])
    return found


def _empty(question, shape, rows, texts):
    """The answer of no rows at all."""
    if texts:
        return Rows()
    lines = np.full(shape, -1, dtype=np.int64)
    reals = np.full(shape, np.nan)
    if not rows:
        return lines if question == _LINES else reals
    found = Rows(lines=lines) if question == _LINES else Rows(load=reals) if question == _LOAD else Rows()
    found.update(blocking=reals.copy(), reason=np.full(shape, "", dtype=str))
    return found


def _call(question, function, first, second, keywords):
    own = {name: keywords.pop(name, default) for name, default in _OWN.items()}
    values, switches = _model(function, keywords)
    names = _VALUES[question] + tuple(values)
    arrays = [_array(value, name) for value, name in zip((first, second, *values.values()), names)]
    shape = np.broadcast_shapes(*(array.shape for array in arrays))
    threads = _core.threads(own["jobs"])
    traffic = _traffic(own)
    if 0 in shape:
        return _empty(question, shape, own["rows"], own["texts"])
    flat = [np.ascontiguousarray(np.broadcast_to(array, shape)).reshape(-1) for array in arrays]
    result = _core.compute(question, flat[0], flat[1], dict(zip(values, flat[2:])), switches,
                           traffic, threads, bool(own["texts"]))
    if "refused" in result:
        raise _refused(result, shape)
    return _answer(question, result, shape, own)


def _signature(first, second):
    keyword = inspect.Parameter.KEYWORD_ONLY
    parameters = [inspect.Parameter(first, inspect.Parameter.POSITIONAL_OR_KEYWORD),
                  inspect.Parameter(second, inspect.Parameter.POSITIONAL_OR_KEYWORD)]
    for name, option in _OPTIONS.items():
        parameters.append(inspect.Parameter(name, keyword, default=False if option["switch"] else None))
    parameters += [inspect.Parameter(name, keyword, default=default) for name, default in _OWN.items()]
    return inspect.Signature(parameters)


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
        A Rows of every value of the rows instead: the answer, ``blocking``, the model's computed
        columns (float64, NaN without an answer) and ``reason`` ("" where answered).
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


for _function, _names in ((lines, _VALUES[_LINES]), (loss, _VALUES[_LOSS]), (load, _VALUES[_LOAD])):
    _function.__signature__ = _signature(*_names)
    _function.__doc__ = (_function.__doc__.replace("    {common}\n", _COMMON.lstrip("\n").replace("{options}", ", ".join(_OPTIONS)))
                         .replace("    {raises}\n", _RAISES))
del _function, _names
