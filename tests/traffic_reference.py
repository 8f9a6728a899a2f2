#!/usr/bin/env python3
"""Writes traffic_reference.inc: rows of the conversions of measured traffic and of the carried
traffic of each model, computed in decimal arithmetic with 60 digits (the models' own
reference, models_reference.py, gives the blocking), for the traffic test to hold the cells of
the program's rows to.

Each row is a question with its values as given, its model and its conversion, and the cells
as the rows write them: the Erlangs, the lines, the load answer in the unit of the question,
the carried traffic and the occupancy. Rows whose cells lie too near a rounding point or a
boundary to be decided at 48 bits are refused, so that every row holds.

    python3 tests/traffic_reference.py > tests/traffic_reference.inc
"""
from decimal import ROUND_FLOOR, ROUND_HALF_UP, Decimal as D
import math

from models_reference import (Retries, Sources, clear_of_rounding, engset, erlang_b, five_below,
                              lines_of, root)


class Plain:
    def blocking(self, load, n):
        return erlang_b(load, n)

    def counts(self, loss, load):
        return 0, int(load) + 20 * (int(load.sqrt()) + 2) + 100

    def limit(self, loss, n):
        return root(lambda x: erlang_b(x, n) - loss, D(0), n / (1 - loss) + 1)

    def carried(self, load, n):
        return load * (1 - erlang_b(load, n))


class RetriesCarried(Retries):
    def carried(self, first, n):
        a = self.offered(first, n)
        return a * (1 - erlang_b(a, n))


class SourcesCarried(Sources):
    def carried(self, load, n):
        """The mean of the busy lines under the time-congestion distribution."""
        if self.idle:
            beta = load
        else:
            alpha = load / self.s
            beta = self.beta(alpha, self.call(alpha, n))
        top = min(n, self.s)
        weights = [math.comb(self.s, k) * beta**k for k in range(top + 1)]
        return sum(k * w for k, w in enumerate(weights)) / sum(weights)


def seconds(text):
    for suffix, factor in (("s", 1), ("m", 60), ("h", 3600)):
        if text.endswith(suffix):
            return D(text[:-1]) * factor
    return D(text)


def share(text):
    return D(text[:-1]) / 100 if text.endswith("%") else D(text)


# Each conversion: its option for the test, the Erlangs of a value and the value of Erlangs.
def conversion(option, parameter):
    if option == "holding":
        h = seconds(parameter)
        return lambda v: v * h / 3600, lambda a: a * 3600 / h
    if option == "busy_hour_share":
        s = share(parameter)
        return lambda v: v * s / 60, lambda a: a * 60 / s
    if option == "unit":
        return lambda v: v / 36, lambda a: a * 36
    return lambda v: v, lambda a: a


def significant(x, n):
    """x as the rows write it with n significant digits: fixed from 0.0001 up, else
    scientific."""
    if x == 0:
        return "0"
    k = x.adjusted()
    m = x.scaleb(n - 1 - k).to_integral_value(rounding=ROUND_HALF_UP)
    if m >= 10**n:
        m, k = m / 10, k + 1
    digits = str(int(m))
    if k < -4:
        return f"{digits[0]}.{digits[1:]}E-{-k:02d}"
    if k >= n - 1:
        return digits + "0" * (k - n + 1)
    if k >= 0:
        return digits[:k + 1] + "." + digits[k + 1:]
    return "0." + "0" * (-k - 1) + digits


def clear(x, n=6):
    if x == 0:
        return True
    scaled = x.scaleb(n - 1 - x.adjusted())
    return abs(scaled - scaled.to_integral_value(rounding=ROUND_FLOOR) - D("0.5")) > D("1E-4")


def whole_below(limit):
    m = int(limit.to_integral_value(rounding=ROUND_FLOOR))
    assert D("1E-6") < limit - m < 1 - D("1E-6"), limit
    return m


def text(s):
    return "nullptr" if s is None else f'"{s}"'


def row(model_text, model, question, first, second, option, parameter, carried):
    to_erlangs, from_erlangs = conversion(option, parameter)
    cells = {}
    if question == "lines":
        loss, erlangs = D(first), to_erlangs(D(second))
        lines = lines_of(model, loss, erlangs)
        at = model.blocking(erlangs, lines)
        assert abs(at - loss) > D("1E-6") * loss
        assert lines == 1 or abs(model.blocking(erlangs, lines - 1) - loss) > D("1E-6") * loss
        load_text = None
    elif question == "loss":
        lines, erlangs = int(first), to_erlangs(D(second))
        load_text = None
    else:
        lines, loss = int(first), D(second)
        limit = from_erlangs(model.limit(loss, lines))
        if option == "holding":
            found = D(whole_below(limit))
            load_text = str(found)
        else:
            m, e = five_below(limit)
            found = D(m).scaleb(e)
            load_text = significant(found, 5)
        erlangs = to_erlangs(found)
    cells["erlangs"] = significant(erlangs, 6) if option else None
    assert clear(erlangs), (question, first, second, erlangs)
    blocking = model.blocking(erlangs, lines)
    assert clear_of_rounding(blocking)
    carried_text = occupancy_text = None
    if carried:
        c = model.carried(erlangs, lines)
        shown = c * 36 if option == "unit" else c
        assert clear(shown) and clear(c / lines), (question, first, second, c)
        carried_text, occupancy_text = significant(shown, 6), significant(c / lines, 6)
    traffic = f'{{"{option}", "{parameter}"}}' if option else "{}"
    return (f'    {{{model_text}, Question::{question}, "{first}", "{second}", {traffic}, '
            f'{str(carried).lower()}, {text(cells["erlangs"])}, {lines}, {text(load_text)}, '
            f'{text(carried_text)}, {text(occupancy_text)}}},')


PLAIN = ("plain()", Plain())


def retries(recall):
    return f'retries("{recall}")', RetriesCarried(recall)


def sources(count, idle=False, time=False):
    return (f"sources({count}, {str(idle).lower()}, {str(time).lower()})",
            SourcesCarried(count, idle, time))


CASES = [
    # The conversions of the loads, each question.
    (PLAIN, "lines", "0.03", "50000", "busy_hour_share", "19%", True),
    (PLAIN, "lines", "0.03", "50000", "busy_hour_share", "0.19", False),
    (PLAIN, "lines", "0.01", "1200", "holding", "180", True),
    (PLAIN, "lines", "0.01", "1200", "holding", "3m", False),
    (PLAIN, "lines", "0.01", "1200", "holding", "0.05h", False),
    (PLAIN, "lines", "0.002", "4321", "holding", "97.5s", True),
    (PLAIN, "lines", "0.03", "5700", "unit", "ccs", True),
    (PLAIN, "loss", "20", "700", "unit", "ccs", True),
    (PLAIN, "loss", "168", "50000", "busy_hour_share", "19%", True),
    (PLAIN, "loss", "40", "333", "holding", "2.5m", True),
    (PLAIN, "load", "15", "0.01", "holding", "180", True),
    (PLAIN, "load", "168", "0.03", "busy_hour_share", "19%", True),
    (PLAIN, "load", "15", "0.01", "unit", "ccs", True),
    (PLAIN, "load", "200", "0.005", "holding", "0.03h", False),
    (PLAIN, "load", "3", "0.1", "busy_hour_share", "12.5%", False),
    # The carried traffic of each model, in Erlangs and in CCS.
    (PLAIN, "lines", "0.01", "10", None, None, True),
    (PLAIN, "loss", "10", "12", None, None, True),
    (PLAIN, "load", "15", "0.01", None, None, True),
    (retries("0.5"), "lines", "0.03", "5.5", None, None, True),
    (retries("0.2"), "loss", "1000", "1500", None, None, True),
    (retries("0.5"), "load", "11", "0.03", None, None, True),
    (retries("0.5"), "lines", "0.01", "1200", "holding", "180", True),
    (retries("0.9"), "loss", "30", "1080", "unit", "ccs", True),
    # Groups that block nearly every call, where 1 - B has lost its digits in 48 bits: they
    # carry up to their lines, never more.
    (PLAIN, "loss", "10", "1E9", None, None, True),
    (PLAIN, "loss", "1", "1E9", None, None, True),
    (PLAIN, "loss", "98", "1E9", None, None, True),
    (PLAIN, "loss", "10", "100", None, None, True),
    (PLAIN, "loss", "20", "3.6E10", "unit", "ccs", True),
    (PLAIN, "lines", "0.99", "150", None, None, True),
    (PLAIN, "load", "3", "0.9", None, None, True),
    (retries("0.5"), "loss", "10", "1E9", None, None, True),
    (retries("0.5"), "loss", "3", "700", None, None, True),
    (retries("0.9"), "lines", "0.95", "100", None, None, True),
    (retries("0.5"), "load", "5", "0.8", None, None, True),
    (sources(250), "lines", "0.01", "75", None, None, True),
    (sources(10), "loss", "5", "2", None, None, True),
    (sources(10, time=True), "loss", "5", "2", None, None, True),
    (sources(10, idle=True), "loss", "5", "0.2", None, None, True),
    (sources(60, idle=True, time=True), "lines", "0.02", "0.35", None, None, True),
    (sources(250), "load", "88", "0.01", None, None, True),
    (sources(100), "lines", "0.01", "1200", "holding", "180", True),
    (sources(100), "load", "50", "0.01", "holding", "180", True),
]


def main():
    print("// Made by traffic_reference.py: cells in decimal arithmetic at 60 digits.")
    for (model_text, model), question, first, second, option, parameter, carried in CASES:
        print(row(model_text, model, question, first, second, option, parameter, carried))


if __name__ == "__main__":
    main()
