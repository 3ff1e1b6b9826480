#!/usr/bin/env python3
"""The move-time report (tools/move_times.py) judges each move by the search
that played it.

    tests/move_times_test.py SOURCE_DIR

One made-up XBoard log of two moves at 1 minute a game: the first well
inside any budget (its search reached the depth limit), the second 9.5 s with 50 s left. The classic search's
budget for it is 1.62 s, and its last line, a variation short of the depth
limit, marks a move the hard limit ended; the strong search's hard limit is
9.04 s, so there it is a move over its limit. The strong search is told by
its feature line or by XBoard setting the option.
"""
import os
import subprocess
import sys
import tempfile

LOG = """100 <first : feature option="Search -combo {combo}"
110 >first : level 0 1 0
{option}120 >first : time 6000
130 >first : go
200 <first : 32 20 50 1000 e2e4
1130 <first : move e2e4
1200 >first : e7e5
1210 >first : time 5000
1300 <first : 5 30 900 200000 g1f3
10700 <first : move g1f3
"""

CASES = [
    # (combo, option line, expected summary pieces)
    ("*Classic /// Strong", "", ["ended by the hard limit 1,", "over the budget otherwise 0;"]),
    ("Classic /// *Strong", "", ["ended by the hard limit 0;", "over the budget otherwise 1;"]),
    ("*Classic /// Strong", "115 >first : option Search=Strong\n",
     ["ended by the hard limit 0;", "over the budget otherwise 1;"]),
]


def main():
    tool = os.path.join(sys.argv[1], "tools", "move_times.py")
    failures = 0
    for combo, option, expected in CASES:
        with tempfile.TemporaryDirectory() as folder:
            game = os.path.join(folder, "game-01")
            os.mkdir(game)
            with open(os.path.join(game, "debug.txt"), "w") as f:
                f.write(LOG.format(combo=combo, option=option))
            with open(os.path.join(game, "ostrel.colour"), "w") as f:
                f.write("white\n")
            out = subprocess.run([sys.executable, tool, folder], capture_output=True, text=True, check=True).stdout
        summary = out.splitlines()[-1]
        for piece in expected:
            if piece not in summary:
                print(f"{combo!r} {option!r}: expected {piece!r} in: {summary}")
                failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
