#!/usr/bin/env python3
"""Two builds of Ostrel side by side, with the peers, in one run.

    tools/compare_speed.py OLD_BUILD NEW_BUILD [--runs N] [--no-peers]

OLD_BUILD and NEW_BUILD are build folders holding ostrel, ostrel-bench and
ostrel-perft. Every measurement alternates old and new, N times each (5 by
default), and reports the median: the machine is shared, and a figure from
another run means little. Both builds must print the same node counts and
the same bench signature; a difference is reported and ends the run with
status 1.

Measured: ostrel-bench (nodes per second as it prints them), perft 5 and 6
from the start position and perft 4 from Kiwipete (leaves per second from
the wall time), and `test 8` at the prompt from the start position and from
Kiwipete (wall time of the whole process). The peers, when installed:
Stockfish's `go perft 6` and Fairy-Max's nodes per second at depth 8 from
the start position.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"


def timed(command, stdin=None):
    start = time.perf_counter()
    result = subprocess.run(command, input=stdin, capture_output=True, text=True, check=True)
    return time.perf_counter() - start, result.stdout


def bench(build):
    _, out = timed([os.path.join(build, "ostrel-bench")])
    match = re.search(r"bench: (\d+) nodes (\d+) nps", out)
    return int(match.group(2)), match.group(1)


def perft(build, depth, fen=None):
    command = [os.path.join(build, "ostrel-perft"), str(depth)] + ([fen] if fen else [])
    seconds, out = timed(command)
    leaves = int(re.search(r"nodes (\d+)", out).group(1))
    return leaves / seconds, str(leaves)


def test_search(build, depth, fen=None):
    lines = (f"fen {fen}\n" if fen else "") + f"test {depth}\nquit\n"
    seconds, out = timed([os.path.join(build, "ostrel")], stdin=lines)
    numbers = re.findall(rf"^\D*{depth} -?\d+ \d+ (\d+) ", out, re.M)
    return seconds, numbers[-1] if numbers else out[-200:]


def alternate(runs, old, new, measure):
    """Median of each side, and the check value each printed."""
    values = {old: [], new: []}
    checks = {}
    for _ in range(runs):
        for build in (old, new):
            value, check = measure(build)
            values[build].append(value)
            checks.setdefault(build, check)
            if checks[build] != check:
                sys.exit(f"{build}: the check value changed between runs: {checks[build]} then {check}")
    if checks[old] != checks[new]:
        print(f"DIFFERENT OUTPUT: old {checks[old]}, new {checks[new]}")
        sys.exit(1)
    return statistics.median(values[old]), statistics.median(values[new]), checks[new]


def stockfish_perft(runs):
    engine = shutil.which("stockfish") or "/usr/games/stockfish"
    if not os.path.exists(engine):
        return None
    rates = []
    for _ in range(runs):
        start = time.perf_counter()
        out = subprocess.run([engine], input="position startpos\ngo perft 6\nquit\n",
                             capture_output=True, text=True).stdout
        seconds = time.perf_counter() - start
        leaves = int(re.search(r"Nodes searched: (\d+)", out).group(1))
        rates.append(leaves / seconds)
    return statistics.median(rates)


def fairymax_nps(runs):
    engine = shutil.which("fairymax") or "/usr/games/fairymax"
    if not os.path.exists(engine):
        return None
    rates = []
    for _ in range(runs):
        proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        proc.stdin.write("xboard\nprotover 2\nnew\nforce\nsd 8\npost\ngo\n")
        proc.stdin.flush()
        last = None
        for line in proc.stdout:
            fields = line.split()
            if len(fields) >= 4 and fields[0].isdigit() and fields[2].isdigit():
                last = fields
            if line.startswith("move "):
                break
        proc.stdin.write("quit\n")
        proc.stdin.flush()
        proc.wait()
        centiseconds, nodes = int(last[2]), int(last[3])
        rates.append(nodes * 100 / max(centiseconds, 1))
    return statistics.median(rates)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-peers", action="store_true")
    args = parser.parse_args()
    old, new, runs = args.old, args.new, args.runs

    print("| what | old | new | new/old |")
    print("|---|---|---|---|")
    rows = [
        ("ostrel-bench, nodes/s", lambda b: bench(b), 1),
        ("perft 5, start, leaves/s", lambda b: perft(b, 5), 1),
        ("perft 6, start, leaves/s", lambda b: perft(b, 6), 1),
        ("perft 4, Kiwipete, leaves/s", lambda b: perft(b, 4, KIWIPETE), 1),
        ("test 8, start, seconds", lambda b: test_search(b, 8), -1),
        ("test 8, Kiwipete, seconds", lambda b: test_search(b, 8, KIWIPETE), -1),
    ]
    for name, measure, direction in rows:
        o, n, check = alternate(runs, old, new, measure)
        ratio = n / o if direction > 0 else o / n
        fmt = (lambda v: f"{v / 1e6:.2f} M") if direction > 0 else (lambda v: f"{v:.2f} s")
        print(f"| {name} ({check}) | {fmt(o)} | {fmt(n)} | {ratio:.2f}x |", flush=True)
    if args.no_peers:
        return
    sf = stockfish_perft(runs)
    if sf:
        print(f"Stockfish go perft 6: {sf / 1e6:.1f} M leaves/s (median of {runs})")
    fm = fairymax_nps(runs)
    if fm:
        print(f"Fairy-Max depth 8 from the start: {fm / 1e6:.2f} M nodes/s (median of {runs})")


if __name__ == "__main__":
    main()
