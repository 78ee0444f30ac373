#!/usr/bin/env python3
"""Times whole piped runs of simeq beside two double-precision peers.

    python3 bench/compare_with_peer.py [--simeq PATH]... [--runs N]

The peers in bench/peers/ run the same dialogue (prompts, row echo, report)
and the same elimination in binary double precision, as a user could write
them instead: peer.f90 with list-directed input (built with gfortran -O2) and
peer.c with fgets, strtod and printf (built with cc -O2). They are built into
a temporary folder. Two workloads are written, 100 problems of 50 equations
and 1000 problems of 5, one right-hand side each, diagonally dominant (no
pivot is small), rows in lines of at most ten values. For each workload the
programs read the same file, alternating, N times each (default 11),
each writing its standard output to a file (a program that writes one record
per call would be flattered by /dev/null). --simeq may be given more than
once, to time several builds in the same run. The script prints the median
wall times and each program's as a ratio of each peer's. simeq ends every run with
the fault report of its end of input (exit status 255), the peers with 0; a
run that does not show one report per problem stops the script.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WORKLOADS = [(100, 50, 1), (1000, 5, 1)]  # problems, N, M


def workload(problems, n, m, seed):
    """The keys of PROBLEMS problems, each of N equations and M right-hand
    sides: eight-digit values, below 1 in size off the diagonal and 60 to 100
    on it."""
    rng = random.Random(seed)
    lines = []
    for _ in range(problems):
        lines += [str(n), str(m), "0"]
        for i in range(n):
            row = []
            for j in range(n + m):
                u = rng.randint(60_000_000, 99_999_999) * 100 if i == j else \
                    rng.randint(-99_999_999, 99_999_999)
                row.append(("-" if u < 0 else "") + f"{abs(u) // 10**8}.{abs(u) % 10**8:08d}")
            lines += [",".join(row[k:k + 10]) for k in range(0, len(row), 10)]
    return ("\n".join(lines) + "\n").encode()


def wall_time(command, input_path, output_path):
    with open(input_path, "rb") as stdin, open(output_path, "wb") as stdout:
        start = time.perf_counter()
        result = subprocess.run(command, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
    return elapsed, result.returncode


def main(argv):
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    peers_source = os.path.join(repo, "bench", "peers")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--simeq", action="append",
                        help="a simeq program, once or more (default: the release build)")
    parser.add_argument("--runs", type=int, default=11, help="runs of each program per workload")
    args = parser.parse_args(argv)

    simeqs = args.simeq or [os.path.join(repo, "build", "release", "simeq")]
    for simeq in simeqs:
        if not os.access(simeq, os.X_OK):
            sys.exit(f"no simeq at {simeq}; build the release preset or pass --simeq PATH")
    for tool in ("gfortran", "cc"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is needed to build the peers")

    with tempfile.TemporaryDirectory() as work:
        fortran = os.path.join(work, "peer_fortran")
        c = os.path.join(work, "peer_c")
        subprocess.run(["gfortran", "-O2", "-o", fortran, os.path.join(peers_source, "peer.f90")],
                       check=True, cwd=work)
        subprocess.run(["cc", "-O2", "-o", c, os.path.join(peers_source, "peer.c"), "-lm"],
                       check=True, cwd=work)
        programs = [(simeq, [simeq], 255) for simeq in simeqs]
        programs += [("Fortran peer", [fortran], 0), ("C peer", [c], 0)]
        output = os.path.join(work, "screen")

        print("| workload | program | median | / Fortran | / C |")
        print("|---|---|---|---|---|")
        for seed, (problems, n, m) in enumerate(WORKLOADS, 1):
            path = os.path.join(work, f"w{problems}x{n}.in")
            with open(path, "wb") as out:
                out.write(workload(problems, n, m, seed))
            times = {name: [] for name, _, _ in programs}
            for _ in range(args.runs):
                for name, command, expected in programs:
                    t, status = wall_time(command, path, output)
                    if status != expected:
                        sys.exit(f"{name} ended with status {status}, not {expected}")
                    with open(output, "rb") as screen:
                        reports = screen.read().count(b"0DETER")
                    if reports != problems:
                        sys.exit(f"{name} wrote {reports} reports for {problems} problems")
                    times[name].append(t)
            median = {name: statistics.median(t) for name, t in times.items()}
            for name, _, _ in programs:
                print(f"| {problems} x {n} | {name} | {median[name] * 1000:.1f} ms"
                      f" | {median[name] / median['Fortran peer']:.3f}"
                      f" | {median[name] / median['C peer']:.3f} |")


if __name__ == "__main__":
    main(sys.argv[1:])
