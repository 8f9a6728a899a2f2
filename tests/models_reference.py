#!/usr/bin/env python3
"""Writes models_reference.inc: answers of the retries and finite-sources models computed in
decimal arithmetic with 60 digits, every root bracketed to below 1E-52 of its size, for the
models test to hold the REAL answers to.

Each row is written as the program prints it: a count exactly, a blocking and a total offered
load to six significant digits, a found load as its five-digit text. Rows whose answer lies
too near a boundary to be decided at 48 bits (a blocking within 1E-6 of the loss at the count
or one below it, a value within 1E-4 of a unit of its last printed digit from a rounding
point, a load limit within 1E-6 of a five-digit load) are refused, so that every row holds.

    python3 tests/models_reference.py > tests/models_reference.inc
"""
from decimal import ROUND_FLOOR, ROUND_HALF_UP, Decimal as D, getcontext

getcontext().prec = 60
NARROW = D("1E-52")


def root(f, lo, hi):
    """The root of an increasing f between lo >= 0 and hi, to NARROW of its size."""
    for _ in range(4000):
        if hi - lo <= NARROW * hi:
            break
        mid = (lo + hi) / 2
        if f(mid) < 0:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def erlang_b(a, n):
    e = D(1)
    for k in range(1, n + 1):
        p = a * e
        e = p / (k + p)
    return e


def engset(beta, sources, n, time):
    limit = sources + 1 if time else sources
    if n >= limit:
        return D(0)
    e = D(1)
    for k in range(1, n + 1):
        p = beta * (limit - k) * e
        e = p / (k + p)
    return e


class Retries:
    def __init__(self, recall):
        self.text = recall
        self.r = D(recall)

    def offered(self, first, n):
        if self.r == 0 or first == 0:
            return first
        return root(lambda a: a * (1 - self.r * erlang_b(a, n)) - first, first,
                    first / (1 - self.r))

    def blocking(self, first, n):
        return erlang_b(self.offered(first, n), n)

    def counts(self, loss, first):
        """A count below the answer and one at or above it: a lies from A0 to A0 / (1 - R)."""
        return plain_lines(loss, first) - 1, plain_lines(loss, first / (1 - self.r))

    def limit(self, loss, n):
        """The first attempts at which n lines meet the loss exactly."""
        a = root(lambda x: erlang_b(x, n) - loss, D(0), n / (1 - loss) + 1)
        return a * (1 - self.r * loss)


class Sources:
    def __init__(self, sources, idle=False, time=False):
        self.s, self.idle, self.time = sources, idle, time

    def call(self, alpha, n):
        if n >= self.s:
            return D(0)
        return root(lambda p: p - engset(self.beta(alpha, p), self.s, n, False), D(0), D(1))

    @staticmethod
    def beta(alpha, call):
        return alpha / (1 - alpha * (1 - call))

    def blocking(self, load, n):
        if self.idle:
            return engset(load, self.s, n, self.time)
        alpha = load / self.s
        call = self.call(alpha, n)
        return engset(self.beta(alpha, call), self.s, n, True) if self.time else call

    def counts(self, loss, load):
        """A count below the answer and one at or above it: beta lies from alpha to
        alpha / (1 - alpha) with the total traffic."""
        most = self.s + 1 if self.time else self.s
        if self.idle:
            return 0, most
        alpha = load / self.s
        return 0, min(most, idle_lines(loss, alpha / (1 - alpha), self))

    def limit(self, loss, n):
        if n >= (self.s + 1 if self.time else self.s):
            return None if self.idle else D(self.s)
        hi = D(1)
        while engset(hi, self.s, n, self.time) < loss:
            hi *= 2
        beta = root(lambda b: engset(b, self.s, n, self.time) - loss, D(0), hi)
        if self.idle:
            return beta
        call = engset(beta, self.s, n, False) if self.time else loss
        return self.s * beta / (1 + beta * (1 - call))


def six(x):
    """x as REALTOTEXT writes it with six significant digits."""
    if x == 0:
        return " 0.00000E+00"
    k = x.adjusted()
    m = (x.scaleb(-k)).quantize(D("1.00000"), rounding=ROUND_HALF_UP)
    if m >= 10:
        m, k = m / 10, k + 1
        m = m.quantize(D("1.00000"), rounding=ROUND_HALF_UP)
    sign = "+" if k >= 0 else "-"
    return f" {m}E{sign}{abs(k):02d}"


def clear_of_rounding(x):
    if x == 0:
        return True
    scaled = x.scaleb(5 - x.adjusted())
    return abs(scaled - scaled.to_integral_value(rounding=ROUND_FLOOR) - D("0.5")) > D("1E-4")


def plain_lines(loss, load):
    n, e = 0, D(1)
    while e >= loss:
        n += 1
        e = load * e / (n + load * e)
    return n


def idle_lines(loss, beta, model):
    n = 1
    while engset(beta, model.s, n, model.time) >= loss:
        n += 1
    return n


def lines_of(model, loss, load):
    """The smallest count whose blocking is below the loss, by bisection on the count."""
    no, yes = model.counts(loss, load)
    while yes - no > 1:
        mid = (no + yes) // 2
        if model.blocking(load, mid) < loss:
            yes = mid
        else:
            no = mid
    return yes


def five_below(limit):
    """The largest five-digit load below limit, as digits and exponent."""
    e = limit.adjusted() - 4
    m = int((limit.scaleb(-e)).to_integral_value(rounding=ROUND_FLOOR))
    gap = limit.scaleb(-e) - m
    assert D("1E-6") < gap < 1 - D("1E-6") or m == limit.scaleb(-e), limit
    if m == limit.scaleb(-e):
        m -= 1
    if m < 10000:
        m, e = 99999, e - 1
    return m, e


def row(kind, model, question, first, second):
    """One C++ initializer: the given values as texts, the expected answers."""
    lines, load_text, blocking, offered = 0, "nullptr", D(0), None
    if question == "lines":
        loss, load = D(first), D(second)
        lines = lines_of(model, loss, load)
        at = model.blocking(load, lines)
        assert abs(at - loss) > D("1E-6") * loss, (first, second)
        if lines > 1:
            assert abs(model.blocking(load, lines - 1) - loss) > D("1E-6") * loss
        blocking = at
        if isinstance(model, Retries):
            offered = model.offered(load, lines)
    elif question == "loss":
        lines, load = int(first), D(second)
        blocking = model.blocking(load, lines)
        if isinstance(model, Retries):
            offered = model.offered(load, lines)
    else:
        lines, loss = int(first), D(second)
        m, e = five_below(model.limit(loss, lines))
        found = D(m).scaleb(e)
        load_text = f'"{m}E{e}"'
        blocking = model.blocking(found, lines)
        if isinstance(model, Retries):
            offered = model.offered(found, lines)
    assert clear_of_rounding(blocking), (kind, question, first, second, blocking)
    if offered is not None:
        assert clear_of_rounding(offered), (kind, question, first, second, offered)
    offered_text = f'"{six(offered)}"' if offered is not None else "nullptr"
    return (f'    {{{kind}, Question::{question}, "{first}", "{second}", {lines}, '
            f'{load_text}, "{six(blocking)}", {offered_text}}},')


def retries(recall):
    return f'retries("{recall}")', Retries(recall)


def sources(count, idle=False, time=False):
    return f"sources({count}, {str(idle).lower()}, {str(time).lower()})", Sources(count, idle, time)


CASES = [
    (retries("0.5"), "lines", "0.03", "5.5"),
    (retries("0.2"), "lines", "0.01", "100"),
    (retries("0.9"), "lines", "0.1", "50"),
    (retries("0.5"), "lines", "0.001", "300"),
    (retries("0.99"), "lines", "0.3", "10"),
    (retries("0.75"), "lines", "0.02", "250"),
    (retries("0.3"), "lines", "0.0001", "2.5"),
    (retries("0.2"), "loss", "1000", "1500"),
    (retries("0.5"), "loss", "10", "12"),
    (retries("0.9"), "loss", "5", "30"),
    (retries("0.95"), "loss", "100", "80"),
    (retries("0.5"), "loss", "1", "0.5"),
    (retries("0.6"), "loss", "20", "5"),
    (retries("0.3"), "loss", "8", "0.001"),
    (retries("0.5"), "load", "11", "0.03"),
    (retries("0.2"), "load", "100", "0.01"),
    (retries("0.9"), "load", "30", "0.1"),
    (retries("0.5"), "load", "1", "0.01"),
    (retries("0.8"), "load", "250", "0.001"),
    (sources(250), "lines", "0.01", "75"),
    (sources(10), "lines", "0.05", "2"),
    (sources(30), "lines", "0.01", "12"),
    (sources(400), "lines", "0.001", "200"),
    (sources(250, time=True), "lines", "0.01", "75"),
    (sources(10, time=True), "lines", "0.001", "9.5"),
    (sources(10, idle=True), "lines", "0.01", "0.2"),
    (sources(60, idle=True, time=True), "lines", "0.02", "0.35"),
    (sources(10), "loss", "5", "2"),
    (sources(10, time=True), "loss", "5", "2"),
    (sources(250), "loss", "88", "75"),
    (sources(30), "loss", "15", "20"),
    (sources(100), "loss", "60", "99.5"),
    (sources(5), "loss", "5", "4"),
    (sources(5, time=True), "loss", "5", "4"),
    (sources(5, time=True), "loss", "6", "4"),
    (sources(20), "loss", "2", "0.01"),
    (sources(10, idle=True), "loss", "5", "0.2"),
    (sources(10, idle=True, time=True), "loss", "5", "0.2"),
    (sources(40, idle=True), "loss", "30", "7.5"),
    (sources(250), "load", "88", "0.01"),
    (sources(10), "load", "5", "0.01"),
    (sources(10), "load", "10", "0.01"),
    (sources(250, time=True), "load", "88", "0.01"),
    (sources(12, time=True), "load", "12", "0.05"),
    (sources(250, idle=True), "load", "88", "0.01"),
    (sources(10, idle=True, time=True), "load", "6", "0.002"),
]


def main():
    print("// Made by models_reference.py: answers in decimal arithmetic at 60 digits.")
    for (kind, model), question, first, second in CASES:
        print(row(kind, model, question, first, second))


if __name__ == "__main__":
    main()
