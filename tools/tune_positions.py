#!/usr/bin/env python3
"""Collects quiet positions and the game results from tools/uci_match.py runs.

    tools/tune_positions.py [--skip-plies N] [--knightmate] [--score-share S]
                            [--score-k K] DIR... > positions.txt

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

With --score-share S (0 to 1, 0 by default) the target written is no longer
the bare result but (1 - S) * result + S * p, where p is the expected result
for White of the last score the side to move's engine gave in that position
("info ... score cp X" or "score mate N" in the log, just before its
bestmove), p = 1 / (1 + 10^(-K X / 400)) with K from --score-k (1 by
default; give the k the tuner fits to the bare results). A game's result
says little about any one of its positions; a search score speaks for each
of them. A position whose score is missing keeps the bare result.
"""
import argparse
import glob
import os
import re
import sys

RESULTS = {"1-0": "1", "0-1": "0", "1/2-1/2": "0.5"}
RESULT_LINE = re.compile(r'^\[Result "([^"]*)"\]')


SCORE_WORDS = re.compile(r"^(?:engine|opponent) > info .*\bscore (cp|mate) (-?\d+)")


def game_positions(log_path):
    """The (fen, in_check, score) triples of a game, in order; score is the
    last one the side to move's engine gave there (its own view), ("cp", X)
    or ("mate", N), or None."""
    positions = []
    fen = None
    with open(log_path, errors="replace") as log:
        for line in log:
            if line.startswith("oracle > Fen: "):
                fen = line[len("oracle > Fen: "):].strip()
            elif line.startswith("oracle > Checkers:") and fen is not None:
                positions.append([fen, line[len("oracle > Checkers:"):].strip() != "", None])
                fen = None
            elif positions and fen is None:
                m = SCORE_WORDS.match(line)
                if m:
                    positions[-1][2] = (m.group(1), int(m.group(2)))
    # The oracle is shown each position before every move; a position shown
    # twice in a row (a retried move) counts once, with the score of its
    # last search.
    kept = []
    for p in positions:
        if kept and kept[-1][0] == p[0]:
            if p[2] is not None:
                kept[-1][2] = p[2]
        else:
            kept.append(p)
    return [tuple(p) for p in kept]


def white_expectation(fen, score, k):
    """The expected result for White of a search score of the side to move."""
    kind, value = score
    if kind == "mate":
        p = 1.0 if value > 0 else 0.0
    else:
        p = 1.0 / (1.0 + 10.0 ** (-k * value / 400.0))
    return p if fen.split()[1] == "w" else 1.0 - p


def target_of(result, fen, score, share, k):
    """What a position is fitted to: its game's result, blended with its
    search score by share."""
    if share <= 0 or score is None:
        return result
    blend = (1.0 - share) * float(result) + share * white_expectation(fen, score, k)
    return f"{blend:.4f}"


def piece_count(fen):
    return sum(c.isalpha() for c in fen.split()[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--skip-plies", type=int, default=10)
    parser.add_argument("--knightmate", action="store_true")
    parser.add_argument("--score-share", type=float, default=0.0)
    parser.add_argument("--score-k", type=float, default=1.0)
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
                fen, in_check, score = positions[i]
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
                print(key, target_of(result, fen, score, min(max(args.score_share, 0.0), 1.0), args.score_k))
                kept += 1
    print(f"{games} games, {kept} positions", file=sys.stderr)


if __name__ == "__main__":
    main()
