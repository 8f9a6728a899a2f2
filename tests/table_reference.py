#!/usr/bin/env python3
"""Writes table_reference.inc: cells of the capacity table of plain Erlang B computed in decimal
arithmetic with 60 digits, for the table test to hold the REAL answers to.

A cell of LINES lines at loss P is the largest load A of five significant digits whose loss
E(LINES, A) is below P. The load A* at which E(LINES, A*) = P is bracketed to below 1E-30 of its
size; the cell is A* cut to five digits, one unit lower when A* is itself a five-digit load.
Cells whose A* lies within 1E-6 of a unit of the fifth digit from a five-digit load are
refused: 48 bits cannot be asked to decide them.

    python3 tests/table_reference.py > tests/table_reference.inc
"""
from decimal import ROUND_FLOOR, Decimal as D, getcontext

getcontext().prec = 60
GRADES = ["0.001%", "0.005%", "0.01%", "0.05%", "0.1%", "0.2%", "0.5%",
          "1%", "2%", "3%", "5%", "10%", "20%", "40%"]
LINES = [1, 2, 3, 4, 5, 7, 10, 15, 23, 30, 50, 75, 100, 150, 200, 333, 500, 700, 1000]


def erlang_b(a, n):
    e = D(1)
    for k in range(1, n + 1):
        p = a * e
        e = p / (k + p)
    return e


def load_at(p, n):
    """A* with E(n, A*) = p: E grows with A."""
    lo, hi = D(0), D(1)
    while erlang_b(hi, n) < p:
        lo, hi = hi, hi * 2
    while hi - lo > D("1E-30") * hi:
        mid = (lo + hi) / 2
        if erlang_b(mid, n) < p:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def five_digits(a):
    """The unit of a's fifth significant digit, and a cut to it."""
    unit = D(1).scaleb(a.adjusted() - 4)
    return unit, (a / unit).to_integral_value(ROUND_FLOOR) * unit


def main():
    print("// Made by table_reference.py: cells in decimal arithmetic at 60 digits.")
    refused = 0
    for n in LINES:
        for grade in GRADES:
            p = D(grade[:-1]) / 100
            exact = load_at(p, n)
            unit, cut = five_digits(exact)
            offset = (exact - cut) / unit
            if offset < D("1E-6") or offset > 1 - D("1E-6"):
                refused += 1
                continue
            m = (cut / unit).to_integral_value()
            print('    {%d, "%s", "%s.%sE%+d"},' % (n, grade, str(m)[0], str(m)[1:],
                                                  cut.adjusted()))
    print("// Refused as too near a five-digit load: %d" % refused)


main()
