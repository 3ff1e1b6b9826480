#!/usr/bin/env python3
"""How each side of a tools/uci_match.py match used its clock.

    tools/match_clock.py DIR [DIR...]

DIR is the --out folder of a match: DIR/game-NN.log holds the lines sent to
each engine and DIR/game-NN.txt says who had White. A side's clock before
each of its moves is the one its "go wtime W btime B winc I binc I" gave it,
so a move took the clock before it plus the increment less the clock before
the side's next move; the last move of a game has no next clock and is not
counted. For each side the output gives its moves, the average and the
longest move time, the average over its moves 1-20, 21-60 and from 61 on
(counted from its first search, the opening line's moves not included), and
the clock its last search started with (median, least, average): a side
that ends its games with most of its clock has left strength unused.
"""
import glob
import os
import re
import statistics
import sys

GO = re.compile(r"^(engine|opponent) < go wtime (-?\d+) btime (-?\d+) winc (-?\d+) binc (-?\d+)")
WHITE = re.compile(r'^\[White "(engine|opponent)"\]', re.M)
PHASES = ((0, 20, "1-20"), (20, 60, "21-60"), (60, None, "61+"))


def clocks_of(log_path, white):
    """(clock ms, increment ms) before each move of each role."""
    clocks = {"engine": [], "opponent": []}
    with open(log_path, errors="replace") as f:
        for line in f:
            m = GO.match(line)
            if not m:
                continue
            role = m.group(1)
            own = 2 if role == white else 3
            clocks[role].append((int(m.group(own)), int(m.group(own + 2))))
    return clocks


def summary(folder):
    sides = {}
    for log_path in sorted(glob.glob(os.path.join(folder, "game-*.log"))):
        txt_path = log_path[:-len(".log")] + ".txt"
        if not os.path.exists(txt_path):
            continue
        m = WHITE.search(open(txt_path, errors="replace").read())
        if not m:
            continue
        for role, clocks in clocks_of(log_path, m.group(1)).items():
            side = sides.setdefault(role, {"times": [], "phases": [[] for _ in PHASES], "last": []})
            for i in range(len(clocks) - 1):
                spent = clocks[i][0] + clocks[i][1] - clocks[i + 1][0]
                side["times"].append(spent)
                for k, (low, high, _) in enumerate(PHASES):
                    if i >= low and (high is None or i < high):
                        side["phases"][k].append(spent)
            if clocks:
                side["last"].append(clocks[-1][0])
    lines = []
    for role in ("engine", "opponent"):
        side = sides.get(role)
        if not side or not side["times"]:
            continue
        phases = ", ".join(f"{name} {statistics.mean(times):.0f}" if times else f"{name} -"
                           for (_, _, name), times in zip(PHASES, side["phases"]))
        last = side["last"]
        lines.append(f"{role}: {len(side['times'])} moves, {statistics.mean(side['times']):.0f} ms a move "
                     f"(longest {max(side['times'])}; moves {phases}); last clock median "
                     f"{statistics.median(last):.0f} ms, least {min(last)}, average {statistics.mean(last):.0f}")
    return lines


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for folder in sys.argv[1:]:
        print(folder)
        for line in summary(folder):
            print("  " + line)


if __name__ == "__main__":
    main()
