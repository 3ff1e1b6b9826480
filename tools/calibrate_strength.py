#!/usr/bin/env python3
"""Measures Ostrel's strength levels with tools/uci_match.py.

    tools/calibrate_strength.py [--engine CMD] [--stockfish CMD]
        [--games N] [--jobs J] [--tc BASE+INC] [--out DIR]
        [MATCH ...]

Each MATCH is LEVEL:OPPONENT. LEVEL is a level of Ostrel (600 up to its
top; "top" is the top itself, the strong search unlimited; "full" is no
level at all, full strength with the default search, rated against
Stockfish at the top unless "sf=ELO" says otherwise). OPPONENT is "sf" for
Stockfish limited to the same UCI_Elo as LEVEL, "sf=ELO" for Stockfish at
ELO, or a number, Ostrel itself at that level (the chain below Stockfish's
floor, where each level should lose to the one 200 above it by about 200
Elo). Without MATCH the whole plan runs: 1400 to 1800, 1850 (the classic
search unlimited), 1900, 1950 and the top against Stockfish at the same
rating, and the chain 1200:1400, 1000:1200, 800:1000 and 600:800.

Stockfish (Debian's 15.1 accepts UCI_Elo 1350 to 2850) is given a move
overhead of 100 ms so that it does not lose on time at 10 s + 0.1 s.
Matches run one after another, each with J games at a time; every game
starts from the start position, and the engines' own variety (Stockfish's
limited strength and Ostrel's choice below full strength) varies them.

Prints one row per match: the level, the opponent, games, the score, and
the Elo difference with its 95% error from the games' spread (draws
counted). Expected: within about 100 Elo of 0 against Stockfish (36% to
64%), about -200 against the level 200 above.
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PLAN = ["1400:sf", "1500:sf", "1600:sf", "1700:sf", "1800:sf", "1850:sf", "1900:sf", "1950:sf", "top:sf",
        "1200:1400", "1000:1200", "800:1000", "600:800"]
TOP_PATTERN = re.compile(r"option name UCI_Elo type spin default (\d+) min (\d+) max (\d+)")
RESULT_PATTERN = re.compile(r"engine: wins (\d+), draws (\d+), losses (\d+)")


def engine_top(engine):
    """The top of the engine's UCI_Elo range, read from its option line."""
    out = subprocess.run([engine], input="uci\nquit\n", capture_output=True, text=True, timeout=30).stdout
    match = TOP_PATTERN.search(out)
    if not match:
        sys.exit(f"{engine}: no UCI_Elo option")
    return int(match.group(3))


def level_options(level):
    """The setoption pairs that put Ostrel at a level ("full": none)."""
    if level == "full":
        return []
    return ["UCI_LimitStrength=true", f"UCI_Elo={level}"]


def elo_of(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def rating_row(wins, draws, losses):
    """Score, Elo difference and its 95% error (half the interval)."""
    games = wins + draws + losses
    score = (wins + 0.5 * draws) / games
    spread = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / games
    error = 1.96 * math.sqrt(spread / games)
    low, high = elo_of(score - error), elo_of(score + error)
    diff = elo_of(score)
    return score, diff if abs(diff) >= 0.5 else 0.0, (high - low) / 2


def run_match(pairing, args, top):
    level, opponent = pairing.split(":")
    if level == "top":
        level = str(top)
    elif level != "full":
        level = str(int(level))
    elo = top if level == "full" else int(level)
    command = [sys.executable, os.path.join(HERE, "uci_match.py"), "--engine", args.engine,
               "--games", str(args.games), "--jobs", str(args.jobs), "--tc", args.tc,
               "--out", os.path.join(args.out, pairing.replace(":", "-vs-"))]
    for option in level_options(level):
        command += ["--engine-option", option]
    if opponent.startswith("sf"):
        sf_elo = int(opponent[3:]) if opponent.startswith("sf=") else elo
        label = f"Stockfish UCI_Elo {sf_elo}"
        command += ["--opponent", args.stockfish, "--opponent-option", "UCI_LimitStrength=true",
                    "--opponent-option", f"UCI_Elo={sf_elo}", "--opponent-option", "Move Overhead=100"]
    else:
        label = f"Ostrel level {int(opponent)}"
        command += ["--opponent", args.engine]
        for option in level_options(str(int(opponent))):
            command += ["--opponent-option", option]
    out = subprocess.run(command, capture_output=True, text=True).stdout
    match = RESULT_PATTERN.search(out)
    if not match:
        sys.exit(f"{pairing}: no result\n{out}")
    wins, draws, losses = (int(n) for n in match.groups())
    score, diff, error = rating_row(wins, draws, losses)
    name = "full" if level == "full" else f"top ({top})" if level == str(top) else level
    print(f"| {name} | {label} | {wins + draws + losses} | +{wins} ={draws} -{losses} ({100 * score:.1f}%) "
          f"| {diff:+.0f} ± {error:.0f} |", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engine", default=os.path.join(HERE, "..", "build", "ostrel"))
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--games", type=int, default=40)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--tc", default="10+0.1")
    parser.add_argument("--out", default="")
    parser.add_argument("matches", nargs="*", default=PLAN)
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    args.out = args.out or tempfile.mkdtemp(prefix="calibrate.")
    top = engine_top(args.engine)
    print(f"games in {args.out}")
    print("| level | opponent | games | score | Elo difference (95%) |")
    print("|---|---|---|---|---|")
    for pairing in args.matches:
        run_match(pairing, args, top)
    return 0


if __name__ == "__main__":
    sys.exit(main())
