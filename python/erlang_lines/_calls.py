"""The calls' machinery: Python values as the command line's texts, broadcast and handed to the
compiled part, and its answers shaped as NumPy's functions shape theirs."""

import inspect

import numpy as np

from . import _core

_LINES, _LOSS, _LOAD, _OFFERED = 0, 1, 2, 3
# The names of each question's two values, in the command line's order.
_VALUES = {_LINES: ("loss", "load"), _LOSS: ("lines", "load"), _LOAD: ("lines", "loss"),
           _OFFERED: ("lines", "carried")}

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


def _text(value, name):
    """One value as the command line's text: a text as it is, a float as its repr."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (str, int, float, np.integer,
                                                                      np.floating)):
        raise TypeError(f"{name} takes numbers and texts, not {type(value).__name__}")
    return repr(float(value)) if isinstance(value, (float, np.floating)) else str(value)


def _texts(values, name):
    """A value or a sequence of them as the command line's texts."""
    if isinstance(values, (str, int, float, np.generic)):
        values = [values]
    return [_text(value, name) for value in np.asarray(values, dtype=object).ravel().tolist()]


def _traffic(own):
    """The conversion's values as the command line's texts, and whether carried is on."""
    traffic = {}
    for name in ("holding", "busy_hour_share", "unit"):
        value = own[name]
        if value is None:
            continue
        traffic[name] = _text(value, name)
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
    main = {_LINES: "lines", _LOSS: "blocking", _LOAD: "load", _OFFERED: "load"}[question]
    if not rows:
        return shaped(result[main])
    found = Rows()
    if question == _LINES:
        found["lines"] = shaped(result["lines"])
    if question in (_LOAD, _OFFERED):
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
    found = (Rows(lines=lines) if question == _LINES
             else Rows(load=reals) if question in (_LOAD, _OFFERED) else Rows())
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
