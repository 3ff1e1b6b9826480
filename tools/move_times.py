#!/usr/bin/env python3
"""Ostrel's move times in the games of a match, read from XBoard's debug logs.

    tools/move_times.py DIR

DIR is the output folder of tools/match.sh: DIR/game-NN/debug.txt is the log
of one game and DIR/game-NN/ostrel.colour says which side Ostrel had. A move
is timed from the line that gave Ostrel the turn (the opponent's move or
`go`) to Ostrel's `move` line, on XBoard's own millisecond stamps. Its budget
is the one Ostrel derives from the time control XBoard sent (`st`, `level`,
and the `time` before the move), by the rules of shell/time_control.cpp for
the search it plays: the strong one when its `Search` option stands at
Strong (its feature line shows `*Strong`, as under `-strong`, or XBoard set
it), else the classic one. The strong search may go past its budget up to
its hard limit (four budgets, at most a third of the clock, less the
overhead), so its moves count as over only past that limit; and since it
ends every iteration with a variation, its moves are not told apart by how
they ended (none counts as a hard-limit move).

Book moves are counted apart, and so are moves without a thinking line (a
single legal reply is played without a search). A search that stops
between iterations prints its last numbers without a variation; one that
the hard limit ends inside an iteration has a variation on its last line
and stopped short of the depth limit (`sd`, else 32): such moves are
counted as hard-limit moves. The output is one line per game and a summary
line with the average and the longest move time, each against its budget,
the moves that took longer than their budget (hard-limit moves apart), and
the deepest iteration Ostrel completed.

When Ostrel ponders (XBoard's -ponder), a move is pondered if thinking
lines came between Ostrel's previous move and the opponent's. It is a hit
if the search went on after the opponent's move (no line of depth 1 came
after it) and a miss otherwise; the summary gives the hit rate and the
average move time after a hit and after a miss. A miss answered by a
single legal reply, which prints no line, counts as a hit.
"""
import glob
import os
import re
import sys

# The rules of shell/time_control.cpp.
MOVE_OVERHEAD_MS = 50
CLOCK_MOVES = 30
CLOCK_SHARE = 4
STRONG_CLOCK_MOVES = 22
STRONG_HARD_BUDGETS = 4
STRONG_HARD_SHARE = 3

LINE = re.compile(r"^(\d+) ([<>])(first |second): ?(.*)$")
MOVE = re.compile(r"^(usermove )?[a-h][1-8][a-h][1-8][qrbnmk]?$|^(usermove )?[QRBNKM]?@?[a-h][1-8]")
THINKING = re.compile(r"^(\d+) -?\d+ \d+ \d+ (.*)$")
DEFAULT_DEPTH = 32


def clock_budget(clock_ms, increment_ms, moves_to_go, strong=False):
    """(budget, limit): the move's budget and the time past which it is
    over (the budget itself for the classic search, the hard limit for the
    strong one)."""
    most = STRONG_CLOCK_MOVES if strong else CLOCK_MOVES
    moves = min(moves_to_go, most) if moves_to_go > 0 else most
    share = min(clock_ms // moves + max(increment_ms, 0), clock_ms // CLOCK_SHARE)
    budget = max(share - MOVE_OVERHEAD_MS, 0)
    if not strong:
        return budget, budget
    hard = min(share * STRONG_HARD_BUDGETS, clock_ms // STRONG_HARD_SHARE) - MOVE_OVERHEAD_MS
    return budget, max(hard, budget)


def move_time_budget(move_ms):
    return max(move_ms - MOVE_OVERHEAD_MS, 0)


def level_numbers(text):
    """Moves per session and increment (ms) of a level line."""
    parts = text.split()
    mps = int(parts[1]) if len(parts) > 1 and re.fullmatch(r"-?\d+", parts[1]) else 0
    inc = 0
    if len(parts) > 3 and ":" not in parts[2]:
        try:
            inc = int(float(parts[3]) * 1000)
        except ValueError:
            inc = 0
    return mps, inc


def game_moves(log, side):
    """(ms, budget, depth, kind, hard, ponder, limit) of each of Ostrel's
    moves; kind is 'search', 'book' or 'forced'; hard: the hard limit ended
    the search; ponder is 'hit', 'miss' or '' (not pondered); limit: the
    time past which the move is over (see clock_budget)."""
    moves = []
    mode = "clock"
    move_ms = 0
    mps, inc = 0, 0
    clock_ms = None
    turn = None  # stamp of the line that gave Ostrel the turn
    depth = 0
    book = False
    made = 0
    depth_limit = DEFAULT_DEPTH
    variation = False  # the last thinking line had a variation
    ponder_depth = 0   # the deepest thinking line on the opponent's time
    pondered = False   # thinking lines came on the opponent's time before this move
    restarted = False  # a line of depth 1 came after the opponent's move
    strong = False     # the Search option stands at Strong
    with open(log, "rb") as f:
        for raw in f:
            m = LINE.match(raw.decode("latin-1").rstrip("\r\n"))
            if not m or m.group(3).strip() != side:
                continue
            stamp, direction, text = int(m.group(1)), m.group(2), m.group(4)
            if direction == ">":
                if text.startswith("st "):
                    mode, move_ms = "move", int(text.split()[1]) * 1000
                elif text.startswith("level "):
                    mode = "clock"
                    mps, inc = level_numbers(text)
                elif text.startswith("sd "):
                    depth_limit = int(text.split()[1])
                elif text.startswith("option Search="):
                    strong = text == "option Search=Strong"
                elif text.startswith("time "):
                    clock_ms = int(text.split()[1]) * 10
                elif text == "go" or MOVE.match(text):
                    turn, depth, book = stamp, 0, False
                    pondered, restarted = ponder_depth > 0, False
                if text.startswith("new"):
                    depth_limit = DEFAULT_DEPTH
                if text.startswith("new") or text.startswith("force") or text.startswith("result"):
                    turn, ponder_depth = None, 0
                continue
            text = text.replace("ostrel> ", "")
            if text.startswith("feature ") and 'option="Search ' in text:
                strong = "///" in text and "*Strong" in text
            t = THINKING.match(text)
            if t:
                if turn is None:
                    ponder_depth = max(ponder_depth, int(t.group(1)))
                    continue
                depth = max(depth, int(t.group(1)))
                restarted = restarted or int(t.group(1)) == 1
                variation = t.group(2).strip() != ""
            elif text.startswith("book:"):
                book = True
            elif text.startswith("move ") and turn is not None:
                if clock_ms is None:
                    budget = limit = None
                elif mode == "move":
                    budget = limit = move_time_budget(min(move_ms, clock_ms))
                else:
                    to_go = mps - made % mps if mps > 0 else 0
                    budget, limit = clock_budget(clock_ms, inc, to_go, strong)
                ponder = ("miss" if restarted or book else "hit") if pondered else ""
                if ponder == "hit":
                    depth = max(depth, ponder_depth)
                kind = "book" if book else ("search" if depth > 0 else "forced")
                hard = kind == "search" and variation and depth < depth_limit and not strong
                moves.append((stamp - turn, budget, depth, kind, hard, ponder, limit))
                made += 1
                turn, ponder_depth = None, 0
    return moves


def describe(ms, budget):
    if budget:
        return f"{ms / 1000:.2f} s ({100 * ms / budget:.0f}% of {budget / 1000:.2f} s)"
    return f"{ms / 1000:.2f} s"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    everything = []
    for game in sorted(glob.glob(os.path.join(folder, "game-*"))):
        log = os.path.join(game, "debug.txt")
        colour_file = os.path.join(game, "ostrel.colour")
        if not os.path.exists(log) or not os.path.exists(colour_file):
            continue
        with open(colour_file) as f:
            side = "first" if f.read().strip() == "white" else "second"
        moves = game_moves(log, side)
        everything += moves
        searched = [m for m in moves if m[3] == "search"]
        if searched:
            longest = max(searched, key=lambda m: m[0])
            print(f"{os.path.basename(game)}: {len(searched)} searched moves, longest {describe(longest[0], longest[1])}, "
                  f"deepest {max(m[2] for m in searched)}")
    searched = [m for m in everything if m[3] == "search"]
    if not searched:
        print("move times: no searched move")
        return
    book = sum(1 for m in everything if m[3] == "book")
    forced = sum(1 for m in everything if m[3] == "forced")
    total = sum(m[0] for m in searched)
    budgeted = [m for m in searched if m[1]]
    share = sum(m[0] / m[1] for m in budgeted) / len(budgeted) if budgeted else 0
    longest = max(searched, key=lambda m: m[0])
    worst = max(budgeted, key=lambda m: m[0] / m[1]) if budgeted else longest
    over = sum(1 for m in budgeted if m[0] > m[6] and not m[4])
    hard = [m for m in budgeted if m[4]]
    hard_text = str(len(hard))
    if hard:
        most = max(hard, key=lambda m: m[0] / m[1])
        hard_text += f", the most of its budget {describe(most[0], most[1])}"
    print(f"move times: {len(searched)} searched moves ({book} book, {forced} single replies), "
          f"average {total / len(searched) / 1000:.2f} s, {100 * share:.0f}% of the budget on average; "
          f"shortest {min(m[0] for m in searched) / 1000:.2f} s; longest {describe(longest[0], longest[1])}; "
          f"most of its budget {describe(worst[0], worst[1])}; ended by the hard limit {hard_text}; "
          f"over the budget otherwise {over}; "
          f"deepest iteration {max(m[2] for m in searched)}")
    hits = [m[0] for m in everything if m[5] == "hit"]
    misses = [m[0] for m in everything if m[5] == "miss"]
    if hits or misses:
        average = lambda times: f"{sum(times) / len(times) / 1000:.2f} s" if times else "-"
        print(f"pondering: {len(hits) + len(misses)} pondered moves, hits {len(hits)} "
              f"({100 * len(hits) / (len(hits) + len(misses)):.0f}%), average move time after a hit "
              f"{average(hits)}, after a miss {average(misses)}")


if __name__ == "__main__":
    main()
