#!/usr/bin/env python3
"""Counts the Chess960 perft fixture at every depth, or checks it with the
oracles.

    tools/perft_fixture.py [--perft PATH] [--max-leaves N] [--oracle]
        [--fixture PATH]

Without --oracle, runs `ostrel-perft --chess960 DEPTH FEN` (build/ostrel-perft
by default) for every depth of every position of tests/fixtures/perft960.txt
whose count is at most --max-leaves (default: all of them), and prints each
mismatch, then the positions and depths counted, the mismatches and the
leaves per second over all runs (from the tool's own timing on standard
error). The unit tests count only the deepest depth of at most 2,000,000
leaves of each position.

With --oracle, counts the same depths with Stockfish (UCI_Chess960) and
Fairy-Stockfish (UCI_Variant fischerandom) instead, and prints each depth
where either differs from the fixture: the check that made the fixture.
"""
import argparse
import os
import re
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ORACLES = (("/usr/games/stockfish", "setoption name UCI_Chess960 value true"),
           ("/usr/games/fairy-stockfish", "setoption name UCI_Variant value fischerandom"))


def read_fixture(path):
    positions = []
    for line in open(path):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        fen, *fields = line.split(" ;")
        positions.append((fen, [int(field.split()[1]) for field in fields]))
    return positions


def ostrel_count(perft, depth, fen):
    run = subprocess.run([perft, "--chess960", str(depth), fen], capture_output=True, text=True)
    nodes = int(run.stdout.strip().split("\n")[-1].split()[1])
    timing = re.search(r"time (\d+) ms", run.stderr)
    return nodes, int(timing.group(1)) if timing else 0


def oracle_count(engine, setup, depth, fen):
    commands = f"uci\n{setup}\nposition fen {fen}\ngo perft {depth}\nquit\n"
    out = subprocess.run([engine], input=commands, capture_output=True, text=True).stdout
    return int(re.search(r"Nodes searched: (\d+)", out).group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--perft", default=os.path.join(REPO, "build", "ostrel-perft"))
    parser.add_argument("--fixture", default=os.path.join(REPO, "tests", "fixtures", "perft960.txt"))
    parser.add_argument("--max-leaves", type=int, default=0, help="0: every depth")
    parser.add_argument("--oracle", action="store_true")
    args = parser.parse_args()
    counted = mismatches = leaves = milliseconds = 0
    positions = read_fixture(args.fixture)
    for fen, counts in positions:
        for depth, expected in enumerate(counts, 1):
            if args.max_leaves and expected > args.max_leaves:
                break
            counted += 1
            if args.oracle:
                for engine, setup in ORACLES:
                    found = oracle_count(engine, setup, depth, fen)
                    if found != expected:
                        mismatches += 1
                        print(f"{os.path.basename(engine)}: depth {depth}: {found}, fixture {expected}: {fen}")
                continue
            found, ms = ostrel_count(args.perft, depth, fen)
            leaves += found
            milliseconds += ms
            if found != expected:
                mismatches += 1
                print(f"depth {depth}: {found}, fixture {expected}: {fen}")
    print(f"{len(positions)} positions, {counted} counts, {mismatches} mismatches")
    if not args.oracle and milliseconds > 0:
        print(f"{leaves} leaves in {milliseconds / 1000:.1f} s: {leaves / milliseconds / 1000:.1f} M leaves/s")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
