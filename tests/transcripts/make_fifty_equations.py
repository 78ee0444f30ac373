#!/usr/bin/env python3
"""Writes fifty_equations.keys and fifty_equations.screen: the largest problem
(50 equations, one right-hand side, so each row has 51 values).

The matrix is unit lower triangular (ones on and below the diagonal) and the
right-hand side of row i is i*i. Every pivot is 1 and every step of the
elimination subtracts whole numbers, so the arithmetic is exact: the
determinant is 1 and the solution is x(i) = i*i - (i-1)*(i-1) = 2*i - 1.
Run it from this folder after changing it; the files are committed."""

N = 50


def field(v):
    """F13.7 of a whole number from 0 to 99999."""
    return "    0.0      " if v == 0 else f"{v:.7f}".rjust(13)


def rows_of(values):
    """'(' ',7F13.7)': a blank, then up to seven fields per screen line."""
    return ["".join([" "] + [field(v) for v in values[i:i + 7]]) + "$"
            for i in range(0, len(values), 7)]


typed = [[1 if j <= i else 0 for j in range(1, N + 1)] + [i * i] for i in range(1, N + 1)]
solved = [[1 if j == i else 0 for j in range(1, N + 1)] + [2 * i - 1] for i in range(1, N + 1)]

keys = [str(N), "1", "0"] + [",".join(str(v) for v in row) for row in typed]
screen = ["TYPE IN THE NUMBER OF EQUATIONS 50$",
          "WHAT IS THE NUMBER OF SOLUTION VECTORS 1$",
          "MINIMUM ALLOWABLE MAGNITUDE FOR PIVOT POINT? 0$"]
for row, line in zip(typed, keys[3:]):
    screen.append("TYPE IN MATRIX OF COEFFICIENTS " + line + "$")
    screen += rows_of(row)
screen += ["0DETER  =  0.100000E+001$", "0         A(1,1)...A(50,51)$", " $"]
for row in solved:
    screen += rows_of(row)
screen += ["TYPE IN THE NUMBER OF EQUATIONS $", "$",
           "Runtime error: INPUT/OUTPUT ERROR$", "$",
           "Pgm was executing line 0003 in routine MAIN  $", "$"]

with open("fifty_equations.keys", "w") as f:
    f.write("\n".join(keys) + "\n")
with open("fifty_equations.screen", "w") as f:
    f.write("\n".join(screen) + "\n")
