#!/usr/bin/env python3
"""The tuner's position collector (tools/tune_positions.py) keeps the quiet
positions of a game with the target it says.

    tests/tune_positions_test.py SOURCE_DIR

One made-up game log holds each case: a position reached by a quiet move,
one searched twice (its last score counts), one in check, one scored as a
mate, one with no score at all, and one on either side of a capture. Its
targets are checked with the bare result and blended with the scores, from
either side's view and with a scaled score.
"""
import os
import subprocess
import sys
import tempfile

# (fen, checkers, lines the side to move's engine gave there)
GAME = [
    ("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "", ["engine > info depth 3 score cp 5 pv e2e3"]),
    ("4k3/8/8/8/8/4P3/8/4K3 b - - 0 1", "", ["opponent > info depth 4 score cp -100 nodes 9 pv e8d8"]),
    # searched twice: the second search's score is the one kept
    ("3k4/8/8/8/8/4P3/8/4K3 w - - 1 2", "", ["engine > info depth 5 score cp 10 pv e1d2"]),
    ("3k4/8/8/8/8/4P3/8/4K3 w - - 1 2", "", ["engine > info depth 5 score cp 50 lowerbound pv e1d2"]),
    ("3k4/8/8/8/8/4P3/3K4/8 b - - 2 2", "d2", ["opponent > info depth 2 score cp -7 pv d8e7"]),
    ("8/4k3/8/8/8/4P3/3K4/8 w - - 3 3", "", ["engine > info depth 9 score mate 2 pv d2d3"]),
    ("8/4k3/8/8/8/4P3/8/3K4 b - - 4 3", "", []),
    # a capture follows: neither side of it is quiet
    ("8/8/4k3/8/8/4P3/8/3K4 w - - 5 4", "", ["engine > info depth 6 score cp 30 pv e3e4"]),
    ("8/8/8/8/8/4k3/8/3K4 w - - 0 5", "", ["engine > info depth 6 score cp 0 pv d1e1"]),
    ("8/8/8/8/8/8/4k3/3K4 b - - 1 5", "", []),
]

CASES = [
    # (arguments, expected lines)
    ([], ["4k3/8/8/8/8/4P3/8/4K3 b - - 1", "3k4/8/8/8/8/4P3/8/4K3 w - - 1",
          "8/4k3/8/8/8/4P3/3K4/8 w - - 1", "8/4k3/8/8/8/4P3/8/3K4 b - - 1"]),
    (["--score-share", "0.5"], ["4k3/8/8/8/8/4P3/8/4K3 b - - 0.8200", "3k4/8/8/8/8/4P3/8/4K3 w - - 0.7857",
                                "8/4k3/8/8/8/4P3/3K4/8 w - - 1.0000", "8/4k3/8/8/8/4P3/8/3K4 b - - 1"]),
    (["--score-share", "1", "--score-k", "2"], ["4k3/8/8/8/8/4P3/8/4K3 b - - 0.7597",
                                                 "3k4/8/8/8/8/4P3/8/4K3 w - - 0.6401",
                                                 "8/4k3/8/8/8/4P3/3K4/8 w - - 1.0000",
                                                 "8/4k3/8/8/8/4P3/8/3K4 b - - 1"]),
]


def write_game(folder, result):
    with open(os.path.join(folder, "game-01.txt"), "w") as record:
        record.write(f'[White "engine"]\n[Result "{result}"]\n[Termination "checkmate"]\n')
    with open(os.path.join(folder, "game-01.log"), "w") as log:
        for fen, checkers, lines in GAME:
            log.write(f"oracle < d\noracle > Fen: {fen}\noracle > Checkers: {checkers}\n")
            log.write("".join(line + "\n" for line in lines))
            log.write("engine > bestmove a1a2\n")


def main():
    source = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="tune-positions-test.") as folder:
        write_game(folder, "1-0")
        for arguments, expected in CASES:
            run = subprocess.run([sys.executable, os.path.join(source, "tools", "tune_positions.py"), "--skip-plies",
                                  "1", *arguments, folder], capture_output=True, text=True, timeout=60)
            got = run.stdout.splitlines()
            if run.returncode != 0 or got != expected or "1 games, 4 positions" not in run.stderr:
                failures += 1
                print(f"tune_positions.py {' '.join(arguments)}:\n  expected {expected}\n  got      {got}\n"
                      f"  {run.stderr.strip()}")
    print("tune_positions: " + ("ok" if failures == 0 else f"{failures} failed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
