#!/usr/bin/env python3
"""`go depth N` under UCI searches exactly as `test N` at the console.

    tests/uci_same_search.py BINARY

For each case the console runs in a fresh process (start-up keys and
generator, empty tables): it sets the position up with `fen` and typed
moves and runs `test N`. The UCI session first searches another position,
which fills the tables, then sends `position fen ... moves ...` and
`go depth N`: a `go` clears the tables as every computer move does, so it
must search as the fresh `test`. Every iteration must give the same depth,
score and node count, and the UCI best move must be the first move of the
console's last variation.
"""
import os
import re
import subprocess
import sys

MATE_SCORE = 30000

# (variant, FEN, moves, depth)
CASES = [
    ("chess", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", [], 5),
    ("chess", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", [], 4),
    ("chess", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     ["g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"], 5),
    ("chess", "8/3P1k2/8/8/8/8/5K2/8 w - - 0 1", [], 6),
    ("chess", "7k/8/5K2/8/8/8/8/R7 w - - 0 1", [], 5),
    ("chess", "7k/8/6K1/8/1p6/8/8/R7 b - - 0 1", [], 4),
    ("knightmate", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ["e2e4", "e7e5"], 4),
    ("knightmate", "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1", [], 5),
]


def run(binary, text):
    result = subprocess.run([binary], input=text, capture_output=True, text=True, timeout=300)
    if result.returncode != 0 or "Sanitizer" in result.stderr or "runtime error" in result.stderr:
        raise AssertionError(f"exit status {result.returncode}\n{result.stderr}")
    return result.stdout


def run_uci(binary, parts):
    """Sends each part once the search the part before it started has given
    its bestmove (a line that needs the engine idle would stop it), and
    keeps the input open until the last one has: end of input would end the
    search under way."""
    # The evaluation reads the generator: a repeatable session starts it
    # where the console's start-up leaves it.
    env = dict(os.environ, OSTREL_REPEATABLE="1")
    process = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                               text=True)
    lines = []
    for searches, text in enumerate(parts, 1):
        process.stdin.write(text)
        process.stdin.flush()
        while sum(line.startswith("bestmove") for line in lines) < searches:
            line = process.stdout.readline()
            if not line:
                break
            lines.append(line)
    out, err = process.communicate(timeout=300)
    if process.returncode != 0 or "Sanitizer" in err or "runtime error" in err:
        raise AssertionError(f"exit status {process.returncode}\n{err}")
    return "".join(lines) + out


def console_search(binary, variant, fen, moves, depth):
    lines = (["variant knightmate"] if variant == "knightmate" else []) + [f"fen {fen}"] + moves + [f"test {depth}"]
    out = run(binary, "\n".join(lines) + "\n")
    iterations, first_move = [], None
    for found in re.finditer(r"(?:^|> )(\d+) (-?\d+) \d+ (\d+) ([^\n]*)$", out, re.MULTILINE):
        iterations.append((int(found.group(1)), int(found.group(2)), int(found.group(3))))
        variation = found.group(4).split()
        first_move = variation[0] if variation else None
    # Console moves are "e7e8=Q"; UCI writes "e7e8q", and "m" for
    # Knightmate's king-stepping piece.
    if first_move and "=" in first_move:
        letter = first_move[-1].lower()
        if variant == "knightmate" and letter == "n":
            letter = "m"
        first_move = first_move[:4] + letter
    return iterations, first_move


def uci_search(binary, variant, fen, moves, depth):
    lines = ["uci"]
    if variant != "chess":
        lines.append(f"setoption name UCI_Variant value {variant}")
    lines += ["position startpos moves d2d4", "go depth 4"]
    case = [f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""), f"go depth {depth}"]
    out = run_uci(binary, ["\n".join(lines) + "\n", "\n".join(case) + "\n"])
    out = out[out.index("bestmove"):]  # the searches of the case only
    out = out[out.index("\n"):]
    iterations = []
    for found in re.finditer(r"^info depth (\d+)(?: seldepth \d+)? score (cp|mate) (-?\d+) time \d+ nodes (\d+) ", out, re.MULTILINE):
        value = int(found.group(3))
        if found.group(2) == "mate":
            value = MATE_SCORE - (value - 1) if value > 0 else -(MATE_SCORE - (-value - 1))
        iterations.append((int(found.group(1)), value, int(found.group(4))))
    best = re.search(r"^bestmove (\S+)$", out, re.MULTILINE)
    return iterations, best.group(1) if best else None


def main():
    binary = sys.argv[1]
    failures = 0
    for variant, fen, moves, depth in CASES:
        console = console_search(binary, variant, fen, moves, depth)
        uci = uci_search(binary, variant, fen, moves, depth)
        label = f"{variant} {fen} {' '.join(moves)} depth {depth}"
        if not console[0]:
            print(f"FAIL {label}: the console printed no thinking line")
            failures += 1
        elif console != uci:
            print(f"FAIL {label}:\n  test: {console}\n  go:   {uci}")
            failures += 1
        else:
            print(f"ok: {label}: {len(console[0])} iterations, {console[0][-1][2]} nodes, {uci[1]}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
