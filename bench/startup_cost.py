#!/usr/bin/env python3
"""The cost of an empty run: each program started with standard input and
output on /dev/null, the programs in turn, many rounds; medians and ratios to
the first program.

    taskset -c 7 bench/startup_cost.py /bin/true build/release/simeq OTHER_BUILD/simeq
"""
import argparse
import os
import statistics
import time


def run_once(path):
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
    ]
    start = time.perf_counter_ns()
    pid = os.posix_spawn(path, [path], os.environ, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter_ns() - start
    return elapsed, os.waitstatus_to_exitcode(status)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--rounds", type=int, default=2001)
    args = parser.parse_args()
    times = {p: [] for p in args.programs}
    statuses = {p: set() for p in args.programs}
    for p in args.programs:  # warm the page cache
        run_once(p)
    for _ in range(args.rounds):
        for p in args.programs:
            t, status = run_once(p)
            times[p].append(t)
            statuses[p].add(status)
    base = statistics.median(times[args.programs[0]])
    for p in args.programs:
        m = statistics.median(times[p])
        print(f"{m / 1000:9.1f} us  {m / base:5.2f} x  exit {sorted(statuses[p])}  {p}")


if __name__ == "__main__":
    main()
