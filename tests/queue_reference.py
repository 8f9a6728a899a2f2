#!/usr/bin/env python3
"""Writes queue_reference.inc: answers of the model of calls that wait (Erlang C) computed in
decimal arithmetic with 60 digits, for the queue's test to hold the REAL answers to.

For N lines and a load A below N, B is Erlang B, C = N B / (N - A (1 - B)), the mean waits
W = C h / (N - A) and h / (N - A), the service level SL = 1 - C e^(-(N - A) T / h). The lines
question is the smallest N above A whose C is below the target (or whose SL is at least it), the
load question the largest five-digit load whose C at N is below the target (SL at least it).

The cases are random, from a fixed seed, for each question with and without a service level.
A case whose answer lies too near a boundary to be decided at 48 bits (C or SL within 1E-8 of
the target at the count or one below, a value within 1E-4 of a unit of its sixth digit from a
rounding point, a load limit within 1E-6 of a five-digit load, an Erlang B below 1E-30) is drawn
again.

    python3 tests/queue_reference.py > tests/queue_reference.inc
"""
import random
from decimal import ROUND_FLOOR, Decimal as D, getcontext

from models_reference import erlang_b, six

getcontext().prec = 60
NARROW = D("1E-52")
CASES_EACH = 12


class Undecided(Exception):
    pass




def waits(n, a, h, t):
    """B, C, W, W of the calls that wait, and SL (None without t), for a < n."""
    b = erlang_b(a, n)
    c = n * b / (n - a * (1 - b))
    w_waiting = h / (n - a)
    sl = None if t is None else 1 - c * (-(n - a) * t / h).exp()
    return b, c, c * w_waiting, w_waiting, sl


def measure(n, a, h, t):
    """What the target is held to at n lines: C, or SL."""
    _, c, _, _, sl = waits(n, a, h, t)
    return c if t is None else sl


def meets(value, target, t):
    if abs(value - target) <= D("1E-8") * target:
        raise Undecided
    return value < target if t is None else value >= target


def lines_of(target, a, h, t):
    n = int(a.to_integral_value(rounding=ROUND_FLOOR)) + 1
    while not meets(measure(n, a, h, t), target, t):
        n += 1
    return n


def limit(target, n, h, t):
    """The load at which n lines meet the target exactly: C grows and SL falls with the load."""
    lo, hi = D(0), D(n)
    for _ in range(4000):
        if hi - lo <= NARROW * hi:
            break
        mid = (lo + hi) / 2
        value = measure(n, mid, h, t)
        if (value < target if t is None else value >= target):
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def five_below(x):
    """The largest five-digit load below x, as digits and exponent."""
    e = x.adjusted() - 4
    m = int((x.scaleb(-e)).to_integral_value(rounding=ROUND_FLOOR))
    gap = x.scaleb(-e) - m
    if not D("1E-6") < gap < 1 - D("1E-6"):
        raise Undecided
    if m < 10000:
        m, e = 99999, e - 1
    return m, e




def clear(x):
    if x == 0:
        return True
    scaled = x.scaleb(5 - x.adjusted())
    if abs(scaled - scaled.to_integral_value(rounding=ROUND_FLOOR) - D("0.5")) <= D("1E-4"):
        raise Undecided
    return True


def five_digits(rng, low, high):
    """A random value of five significant digits from low to high, as text."""
    x = D(rng.uniform(low, high))
    return str(x.quantize(D(1).scaleb(x.adjusted() - 4)).normalize())


def case(rng, question, level):
    """One C++ initializer for a random case of the question, with a service level or not."""
    h_text = five_digits(rng, 10, 600) if level or rng.random() < 0.5 else None
    h = D(h_text) if h_text else D(1)
    t_text = five_digits(rng, 1, 120) if level else None
    t = D(t_text) if t_text else None
    target_text = five_digits(rng, 0.5, 0.99) if level else five_digits(rng, 0.001, 0.5)
    target = D(target_text)
    load_text = "nullptr"
    if question == "lines":
        a_text = five_digits(rng, 0.1, 300)
        a = D(a_text)
        n = lines_of(target, a, h, t)
        first, second = target_text, a_text
    elif question == "loss":
        n = rng.randint(1, 300)
        a_text = five_digits(rng, n * 0.5, n * 0.999)
        a = D(a_text)
        first, second = str(n), a_text
    else:
        n = rng.randint(1, 300)
        m, e = five_below(limit(target, n, h, t))
        a = D(m).scaleb(e)
        load_text = f'"{m}E{e}"'
        first, second = str(n), target_text
    b, c, w, w_waiting, sl = waits(n, a, h, t)
    if b < D("1E-30"):  # far from the smallest REAL, 2.9E-39, on the way
        raise Undecided
    for x in (b, c, w, w_waiting) + ((sl,) if sl is not None else ()):
        clear(x)
    quote = lambda text: f'"{text}"' if text else "nullptr"
    sl_text = f'"{six(sl)}"' if sl is not None else "nullptr"
    return (f'    {{Question::{question}, {quote(h_text)}, {quote(t_text)}, "{first}", "{second}", '
            f'{n}, {load_text}, "{six(b)}", "{six(c)}", "{six(w)}", "{six(w_waiting)}", '
            f'{sl_text}}},')


def main():
    rng = random.Random(23)
    print("// Made by queue_reference.py: answers in decimal arithmetic at 60 digits.")
    for question in ("lines", "loss", "load"):
        for level in (False, True):
            made = 0
            while made < CASES_EACH:
                try:
                    line = case(rng, question, level)
                except Undecided:
                    continue
                print(line)
                made += 1


if __name__ == "__main__":
    main()
