#!/usr/bin/env python3
"""Measures how close simeq's solutions come to the exact ones.

    python3 bench/accuracy.py [--simeq PATH]

Each problem is typed into simeq through a pipe, exactly as a user would type
it, and the solutions are read off the screen (seven decimals). They are
compared with the exact solution of the system as typed (the typed decimals
taken as exact rationals, solved with fractions), so that the figures show the
error of the eight-digit arithmetic alone, not that of typing 1/3 as
0.33333333. The script prints a Markdown table, the one in the README (with
--check README.md it measures the table anew and fails unless the README
holds it, line for line):

- a diagonally dominant 50 x 50 system, the kind that needs no care;
- Hilbert matrices, 1/(i+j-1), the classic ill-conditioned systems;
- the matrix with ones on the diagonal and in the last column and -1 below
  the diagonal, whose last column doubles at each step of the elimination.

The exact solutions of the last two are all ones. simeq ends every run with
the report of its end of input (exit status 255).
"""

import argparse
import decimal
import os
import random
import subprocess
import sys
from fractions import Fraction

EIGHT_DIGITS = decimal.Context(prec=8, rounding=decimal.ROUND_HALF_UP)


def typed(value):
    """A rational as typed: rounded to eight significant digits, written with
    an exponent; returns the text and the value that simeq reads from it."""
    value = Fraction(value)
    d = EIGHT_DIGITS.divide(decimal.Decimal(value.numerator), decimal.Decimal(value.denominator))
    return format(d, "E"), Fraction(d)


def exact_solution(a, b):
    """x with a x = b, by Gauss-Jordan on fractions (the matrices here need no
    row exchange, but it is cheap to allow them)."""
    n = len(a)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for k in range(n):
        p = next(i for i in range(k, n) if m[i][k] != 0)
        m[k], m[p] = m[p], m[k]
        pivot = m[k][k]
        m[k] = [v / pivot for v in m[k]]
        for i in range(n):
            if i != k and m[i][k] != 0:
                f = m[i][k]
                m[i] = [v - f * w for v, w in zip(m[i], m[k])]
    return [m[i][n] for i in range(n)]


def keys_of(rows_text):
    """The keys of one problem: N, M = 1, EPS = 0, then each row in lines of
    ten values (a line end separates values as a comma does)."""
    lines = [str(len(rows_text)), "1", "0"]
    for row in rows_text:
        lines += [",".join(row[k:k + 10]) for k in range(0, len(row), 10)]
    return "\n".join(lines) + "\n"


def solve_with_simeq(simeq, rows_text):
    """The solution column of the report, as shown: a float per component, or
    None for a field of asterisks."""
    n = len(rows_text)
    run = subprocess.run([simeq], input=keys_of(rows_text).encode(), stdout=subprocess.PIPE,
                         check=False)
    if run.returncode != 255:
        sys.exit(f"simeq ended with status {run.returncode}")
    lines = run.stdout.decode("ascii").split("\r\n")
    start = next((i for i, line in enumerate(lines) if line.startswith("0DETER")), None)
    if start is None:
        sys.exit("simeq wrote no report:\n" + "\n".join(lines[-8:]))
    per_row = (n + 1 + 6) // 7  # screen lines of one row of n + 1 fields
    rows = lines[start + 3:start + 3 + n * per_row]
    solution = []
    for i in range(n):
        fields = "".join(line[1:] for line in rows[i * per_row:(i + 1) * per_row])
        last = fields[13 * n:13 * (n + 1)]
        solution.append(None if "*" in last else float(last))
    return solution


def measure(simeq, a, b):
    """Types the system, returns (largest error, components shown, exact)."""
    rows_text, a_exact, b_exact = [], [], []
    for row, rhs in zip(a, b):
        text, exact = zip(*(typed(v) for v in row + [rhs]))
        rows_text.append(list(text))
        a_exact.append(list(exact[:-1]))
        b_exact.append(exact[-1])
    x = exact_solution(a_exact, b_exact)
    shown = solve_with_simeq(simeq, rows_text)
    error = max(float("inf") if s is None else abs(s - float(e)) for s, e in zip(shown, x))
    return error, shown, x


def dominant(n, rng):
    """Off the diagonal below 1 in size, on it 60 to 100; solution 1 to 2."""
    a = [[Fraction(rng.randint(60_000_000, 99_999_999), 1_000_000) if i == j else
          Fraction(rng.randint(-99_999_999, 99_999_999), 100_000_000) for j in range(n)]
         for i in range(n)]
    a = [[typed(v)[1] for v in row] for row in a]
    x = [Fraction(rng.randint(10_000_000, 19_999_999), 10_000_000) for _ in range(n)]
    return a, [sum(v * w for v, w in zip(row, x)) for row in a]


def hilbert(n):
    a = [[typed(Fraction(1, i + j + 1))[1] for j in range(n)] for i in range(n)]
    return a, [sum(row) for row in a]


def growth(n):
    a = [[Fraction(1 if i == j or j == n - 1 else -1 if j < i else 0) for j in range(n)]
         for i in range(n)]
    return a, [sum(row) for row in a]


def describe(error, shown, x):
    """What a reader of the screen gets: the largest error as a power of ten,
    and the components that are off by more than a half."""
    if error == float("inf"):
        return "–", "shown as asterisks"
    figure = "0" if error == 0 else "{:.0e}".format(error).replace("e-0", "e-").replace("e+0", "e")
    figure = figure.removesuffix("e0")
    wrong = [i for i, (s, e) in enumerate(zip(shown, x), 1) if abs(s - float(e)) > 0.5]
    if not wrong:
        return figure, ""
    many = len(wrong) > 1
    span = f"components {wrong[0]} to {wrong[-1]}" if many else f"component {wrong[0]}"
    if all(shown[i - 1] == 0 for i in wrong):
        return figure, f"{span} {'come' if many else 'comes'} out 0 instead of 1, without a warning"
    return figure, f"{span} {'are' if many else 'is'} off by more than 0.5: meaningless"


def main(argv):
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--simeq", default=os.path.join(repo, "build", "release", "simeq"),
                        help="the simeq program (default: the release build)")
    parser.add_argument("--check", metavar="FILE",
                        help="do not print the table: fail unless FILE holds every line of it")
    args = parser.parse_args(argv)
    if not os.access(args.simeq, os.X_OK):
        sys.exit(f"no simeq at {args.simeq}; build the release preset or pass --simeq PATH")

    cases = [("diagonally dominant", 50, dominant(50, random.Random(2024)))]
    cases += [("Hilbert", n, hilbert(n)) for n in (2, 3, 4, 5, 6, 7)]
    cases += [("growing last column", n, growth(n)) for n in (20, 28, 29, 40)]

    table = ["| system | n | largest error | on the screen |", "|---|---|---|---|"]
    for name, n, (a, b) in cases:
        figure, remark = describe(*measure(args.simeq, a, b))
        table.append(f"| {name} | {n} | {figure} | {remark} |")
    if args.check is None:
        print("\n".join(table))
        return
    with open(args.check, encoding="utf-8") as document:
        held = set(document.read().splitlines())
    missing = [line for line in table if line not in held]
    if missing:
        sys.exit(f"{args.check} lacks these lines of the accuracy table:\n" + "\n".join(missing))


if __name__ == "__main__":
    main(sys.argv[1:])
