#!/usr/bin/env python3
"""Collects quiet positions and the game results from tools/uci_match.py runs.

    tools/tune_positions.py [--skip-plies N] [--knightmate] DIR... > positions.txt

Reads every DIR/game-NN.txt (its Result) and DIR/game-NN.log (the oracle's
"Fen:" and "Checkers:" lines, one pair per position of the game) and writes
one line per position kept: the FEN's first four fields, a blank, and the
game's result from White's view (1, 0.5 or 0). A position is kept when it
lies past the first N plies (10), its side to move is not in check, and
neither the move that led to it nor the move played from it took a piece
(the piece count stays the same across both), so that a static evaluation
can judge it without resolving an exchange. Each FEN is written once: the
first game that reached it gives its result. With --knightmate the oracle's
letters for the king-stepping piece (M, m) are written as this engine's
(N, n).
"""
import argparse
import glob
import os
import re
import sys

RESULTS = {"1-0": "1", "0-1": "0", "1/2-1/2": "0.5"}
RESULT_LINE = re.compile(r'^\[Result "([^"]*)"\]')


def game_positions(log_path):
    """The (fen, in_check) pairs of a game, in order."""
    positions = []
    fen = None
    with open(log_path, errors="replace") as log:
        for line in log:
            if line.startswith("oracle > Fen: "):
                fen = line[len("oracle > Fen: "):].strip()
            elif line.startswith("oracle > Checkers:") and fen is not None:
                positions.append((fen, line[len("oracle > Checkers:"):].strip() != ""))
                fen = None
    # The oracle is shown each position before every move; a position shown
    # twice in a row (a retried move) counts once.
    kept = []
    for p in positions:
        if not kept or kept[-1][0] != p[0]:
            kept.append(p)
    return kept


def piece_count(fen):
    return sum(c.isalpha() for c in fen.split()[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--skip-plies", type=int, default=10)
    parser.add_argument("--knightmate", action="store_true")
    parser.add_argument("dirs", nargs="+")
    args = parser.parse_args()
    seen = set()
    games = kept = 0
    for folder in args.dirs:
        for record in sorted(glob.glob(os.path.join(folder, "game-*.txt"))):
            result = None
            with open(record) as text:
                for line in text:
                    m = RESULT_LINE.match(line)
                    if m:
                        result = RESULTS.get(m.group(1))
            log_path = record[:-4] + ".log"
            if result is None or not os.path.exists(log_path):
                continue
            games += 1
            positions = game_positions(log_path)
            for i in range(max(args.skip_plies, 1), len(positions) - 1):
                fen, in_check = positions[i]
                if in_check:
                    continue
                count = piece_count(fen)
                if piece_count(positions[i - 1][0]) != count or piece_count(positions[i + 1][0]) != count:
                    continue
                key = " ".join(fen.split()[:4])
                if args.knightmate:
                    placement, rest = key.split(" ", 1)
                    key = placement.replace("M", "N").replace("m", "n") + " " + rest
                if key in seen:
                    continue
                seen.add(key)
                print(key, result)
                kept += 1
    print(f"{games} games, {kept} positions", file=sys.stderr)


if __name__ == "__main__":
    main()
