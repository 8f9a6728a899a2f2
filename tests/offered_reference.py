#!/usr/bin/env python3
"""Writes offered_reference.inc: the carried traffic of plain Erlang B and the offered load
behind a carried traffic, computed in decimal arithmetic with 60 digits, for the offered test to
hold the REAL answers to.

The carried traffic of A Erlangs on N lines is A * (1 - E(N, A)). The offered load for a
carried Y is the largest five-digit A whose carried traffic is at most Y. Each row is written as
the program prints it: a load as its five-digit text, a blocking and a carried traffic to six
significant digits. Rows whose answer lies too near a boundary to be decided at 48 bits (an
offered load within 1E-6 of a five-digit load, a value within 1E-4 of a unit of its last printed
digit from a rounding point) are refused, so that every row holds.

    python3 tests/offered_reference.py > tests/offered_reference.inc
"""
from decimal import ROUND_FLOOR, Decimal as D, getcontext

from models_reference import clear_of_rounding, erlang_b, six

getcontext().prec = 60
NARROW = D("1E-30")




def carried(a, n):
    return a * (1 - erlang_b(a, n))


def offered(y, n):
    """The A whose carried traffic on n lines is y, 0 < y < n: carried grows with A from 0
    towards n, and is at most A."""
    lo, hi = y, 2 * y
    while carried(hi, n) <= y:
        lo, hi = hi, 2 * hi
    while hi - lo > NARROW * hi:
        mid = (lo + hi) / 2
        if carried(mid, n) <= y:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2






def five_at_most(limit):
    """The largest five-digit load at most limit, as digits and exponent."""
    e = limit.adjusted() - 4
    m = int((limit.scaleb(-e)).to_integral_value(rounding=ROUND_FLOOR))
    gap = limit.scaleb(-e) - m
    assert D("1E-6") < gap < 1 - D("1E-6"), limit
    return m, e


def offered_row(lines, carried_text):
    m, e = five_at_most(offered(D(carried_text), lines))
    blocking = erlang_b(D(m).scaleb(e), lines)
    assert clear_of_rounding(blocking), (lines, carried_text, blocking)
    return f'    {{{lines}, "{carried_text}", "{m}E{e}", "{six(blocking)}"}},'


def carried_row(lines, load_text):
    a = D(load_text)
    c, blocking = carried(a, lines), erlang_b(a, lines)
    assert clear_of_rounding(c) and clear_of_rounding(blocking), (lines, load_text)
    return f'    {{{lines}, "{load_text}", "{six(c)}", "{six(blocking)}"}},'


# Light and heavy groups, a carried traffic near the lines (where 1 - E loses its digits in
# 48 bits), a tiny one, and groups from 1 to 2000 lines.
OFFERED = [
    (1, "0.25"), (1, "0.9876"), (2, "1"), (10, "0.00123456"), (10, "5"), (10, "7.5"), (10, "9.9"),
    (10, "9.9999"), (10, "9.9999999"), (15, "8"), (30, "20"), (100, "80"), (100, "99.9"),
    (250, "240.5"), (1000, "950"), (1000, "999.99"), (2000, "1950.5"), (5, "1.234567E-7"),
]

CARRIED = [
    (1, "1"), (10, "5"), (10, "20"), (10, "1000"), (10, "1E9"), (15, "8.1080"), (100, "80"),
    (100, "150"), (1000, "1E12"), (3, "1E-5"),
]


def main():
    print("// Made by offered_reference.py: answers in decimal arithmetic at 60 digits.")
    print("// lines, carried, the offered load's five digits, the blocking at that load")
    print("constexpr OfferedRow kOfferedRows[] = {")
    for lines, y in OFFERED:
        print(offered_row(lines, y))
    print("};")
    print("// lines, load, its carried traffic, its blocking")
    print("constexpr CarriedRow kCarriedRows[] = {")
    for lines, a in CARRIED:
        print(carried_row(lines, a))
    print("};")


if __name__ == "__main__":
    main()
