#!/usr/bin/env python3
"""Writes COUNT problems (default 100) of the shape that solver_bench uses, as
typed keys for a piped run of simeq:

    python3 bench/solver_problems.py 100 | /usr/bin/time -v build/release/simeq >/dev/null

Each problem has 50 equations and one right-hand side; values have up to eight
digits, off the diagonal below 1 in size, on it 60 to 99.999999, so no pivot is
small. A row is typed as lines of ten values (a typed line holds 249
characters at most)."""
import random
import sys

count = int(sys.argv[1]) if len(sys.argv) > 1 else 100
rng = random.Random(2024)
lines = []
for _ in range(count):
    lines += ["50", "1", "0"]
    for i in range(50):
        row = []
        for j in range(51):
            u = rng.randint(60000000, 99999999) * 100 if i == j else rng.randint(-99999999, 99999999)
            row.append(("-" if u < 0 else "") + f"{abs(u) // 10**8}.{abs(u) % 10**8:08d}")
        lines += [",".join(row[k:k + 10]) for k in range(0, 51, 10)]
sys.stdout.write("\n".join(lines) + "\n")
