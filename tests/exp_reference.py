#!/usr/bin/env python3
"""Writes exp_reference.inc: e^x for REAL arguments x <= 0, each rounded to the nearest REAL from
e^x computed in decimal arithmetic with 60 digits, for the exponential's test to hold real_exp to.

Each row is the argument's and the answer's storage bytes in hex, and whether e^x lies within
1E-20 of a unit in the last place from a midpoint between two REALs (the answer may then be
either neighbour). The arguments: the ends of the range (0, the smallest REAL, where e^x stops
rounding to 1, where it falls below the smallest REAL, the largest REAL), the arguments next to
-k ln 2 where e^x crosses 2^-k, for every k down to the smallest REAL, and random arguments on a
logarithmic and on a linear scale, from a fixed seed.

    python3 tests/exp_reference.py > tests/exp_reference.inc
"""
import random
from decimal import Decimal as D, getcontext, ROUND_FLOOR

getcontext().prec = 60
NEAR_HALF = D("1E-20")


def value(e, m):
    """The exact magnitude of a REAL of exponent e and 40-bit significand m."""
    getcontext().prec = 200
    v = D(m) * D(2) ** (e - 168)
    getcontext().prec = 60
    return v


def nearest(v):
    """The exponent byte and significand of the REAL nearest v > 0, 0 and 0 for none, and whether
    v is near a midpoint."""
    e2 = v.ln() / D(2).ln()
    e2 = int(e2.to_integral_value(rounding=ROUND_FLOOR))
    while D(2) ** e2 > v:
        e2 -= 1
    while D(2) ** (e2 + 1) <= v:
        e2 += 1
    scaled = v / D(2) ** (e2 - 39)
    m = int((scaled + D("0.5")).to_integral_value(rounding=ROUND_FLOOR))
    near = abs(scaled - int(scaled.to_integral_value(rounding=ROUND_FLOOR)) - D("0.5")) < NEAR_HALF
    if m == 2 ** 40:
        m = 2 ** 39
        e2 += 1
    e = e2 + 129
    if e <= 0:
        return 0, 0, near
    return e, m, near


def hex_bytes(e, m, negative):
    if e == 0:
        return "00 00 00 00 00 00"
    fraction = m - 2 ** 39
    b = [e] + [(fraction >> (8 * i)) & 0xFF for i in range(5)]
    if negative:
        b[5] |= 0x80
    return " ".join(f"{x:02X}" for x in b)


def of_value(v):
    """The REAL nearest v > 0 as (e, m)."""
    e, m, _ = nearest(v)
    return e, m


def neighbours(e, m):
    """The REALs below, at and above (e, m)."""
    below = (e, m - 1) if m > 2 ** 39 else (e - 1, 2 ** 40 - 1)
    above = (e, m + 1) if m < 2 ** 40 - 1 else (e + 1, 2 ** 39)
    return [below, (e, m), above]


def arguments():
    args = [(0, 0), (1, 2 ** 39), (1, 2 ** 39 + 1)]
    # Where e^x stops rounding to 1: |x| near 2^-41 and 2^-40.
    args += neighbours(129 - 41, 2 ** 39) + neighbours(129 - 40, 2 ** 39)
    args += [of_value(D(1)), of_value(D("0.5")), of_value(D(10)), of_value(D(20))]
    # Where e^x falls below the smallest REAL (at the midpoint below 2^-128), the largest
    # argument below 2^7, 2^7 and the largest REAL.
    args += neighbours(*of_value(-(D(2) ** -128 * (1 - D(2) ** -41)).ln()))
    args += [(135, 2 ** 40 - 1), (136, 2 ** 39), (255, 2 ** 40 - 1)]
    # Next to -k ln 2, where e^x crosses 2^-k.
    ln2 = D(2).ln()
    for k in range(1, 129):
        args += neighbours(*of_value(k * ln2))
    rng = random.Random(23)
    for _ in range(1500):
        args.append((rng.randint(129 - 45, 135), rng.randint(2 ** 39, 2 ** 40 - 1)))
    for _ in range(1000):
        args.append(of_value(D(rng.randint(1, 2 ** 52)) * D(89) / D(2) ** 52))
    return args


def main():
    print("// Made by exp_reference.py: e^x in decimal arithmetic at 60 digits, rounded to REAL.")
    for e, m in arguments():
        if e == 0:
            print('    {"00 00 00 00 00 00", "81 00 00 00 00 00", false},')
            continue
        v = (-value(e, m)).exp()
        re, rm, near = nearest(v) if v > 0 else (0, 0, False)
        flag = "true" if near else "false"
        print(f'    {{"{hex_bytes(e, m, True)}", "{hex_bytes(re, rm, False)}", {flag}}},')


main()
