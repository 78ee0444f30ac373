#!/usr/bin/env python3
"""Times whole piped runs of simeq beside the double-precision Fortran peer.

    python3 bench/compare_with_peer.py [--peer DIR] [--simeq PATH] [--runs N]

The peer (gjpeer.f90 and gen_workload.py) is taken from DIR, by default
../shared/peer next to the repository. It is built with gfortran -O2 into a
temporary folder. Two workloads are written by gen_workload.py: 100 problems
of 50 equations and 1000 problems of 5, one right-hand side each. For each,
the two programs read the same file with standard output to /dev/null,
alternating, N times each (default 11); the script prints the median wall
times and their ratio. simeq ends every run with the fault report of its
end of input (exit status 255), the peer with status 0.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WORKLOADS = [(100, 50, 1, 1), (1000, 5, 1, 2)]  # problems, N, M, seed


def wall_time(command, input_path):
    with open(input_path, "rb") as stdin, open(os.devnull, "wb") as stdout:
        start = time.perf_counter()
        result = subprocess.run(command, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
    return elapsed, result.returncode


def main(argv):
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--peer", default=os.path.join(repo, "..", "shared", "peer"),
                        help="folder with gjpeer.f90 and gen_workload.py")
    parser.add_argument("--simeq", default=os.path.join(repo, "build", "release", "simeq"),
                        help="the simeq program (default: the release build)")
    parser.add_argument("--runs", type=int, default=11, help="runs of each program per workload")
    args = parser.parse_args(argv)

    peer = os.path.abspath(args.peer)
    for name in ("gjpeer.f90", "gen_workload.py"):
        if not os.path.isfile(os.path.join(peer, name)):
            sys.exit(f"no {name} in {peer}; pass --peer DIR")
    if not os.access(args.simeq, os.X_OK):
        sys.exit(f"no simeq at {args.simeq}; build the release preset or pass --simeq PATH")
    if shutil.which("gfortran") is None:
        sys.exit("gfortran is needed to build the peer")

    with tempfile.TemporaryDirectory() as work:
        gjpeer = os.path.join(work, "gjpeer")
        subprocess.run(["gfortran", "-O2", "-o", gjpeer, os.path.join(peer, "gjpeer.f90")],
                       check=True, cwd=work)
        print(f"{'workload':>10} {'simeq s':>9} {'peer s':>9} {'ratio':>7}")
        for problems, n, m, seed in WORKLOADS:
            path = os.path.join(work, f"w{problems}x{n}.in")
            with open(path, "wb") as out:
                subprocess.run([sys.executable, os.path.join(peer, "gen_workload.py"),
                                str(problems), str(n), str(m), str(seed)], stdout=out, check=True)
            simeq_times, peer_times = [], []
            for _ in range(args.runs):
                t, status = wall_time([args.simeq], path)
                if status != 255:
                    sys.exit(f"simeq ended with status {status}, not 255")
                simeq_times.append(t)
                t, status = wall_time([gjpeer], path)
                if status != 0:
                    sys.exit(f"the peer ended with status {status}")
                peer_times.append(t)
            s = statistics.median(simeq_times)
            p = statistics.median(peer_times)
            print(f"{problems:>5} x {n:<2} {s:9.4f} {p:9.4f} {s / p:7.3f}")


if __name__ == "__main__":
    main(sys.argv[1:])
