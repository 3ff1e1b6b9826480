#!/usr/bin/env python3
"""Random UCI command files piped into the engine at once: every `go` gets its `bestmove`.

    tools/piped_answers.py BINARY [--inputs N] [--seed S] [--jobs J] [--timeout SECONDS]

Each input is a whole UCI session written before the engine reads it, as a
file piped in is: `uci`, some options (MultiPV 1 to 32, a strength level,
1 to 4 threads), then positions and searches of every kind (depth, nodes,
movetime, clocks, infinite, ponder) mixed with `stop`, `isready`,
`ponderhit` and positions that arrive during a search; it ends with
`stop`, with `quit` or with nothing (the end of input), a third each.

The engine must end by itself within the timeout with status 0, and print
exactly one `bestmove` for every `go` before the first `quit`. The summary
gives the inputs by their ending, the gos, the bestmoves, and every input
that failed with its seed and its text.
"""
import argparse
import collections
import concurrent.futures
import random
import subprocess
import sys

POSITIONS = [
    "position startpos",
    "position startpos moves e2e4 e7e5 g1f3",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "position fen rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w KQkq - 0 1",
    "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "position fen 6k1/5ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1",
]


def random_go(rng):
    kind = rng.choice(["depth", "nodes", "movetime", "clock", "infinite", "ponder", "plain"])
    if kind == "depth":
        return f"go depth {rng.randint(1, 30)}"
    if kind == "nodes":
        return f"go nodes {rng.randint(1, 300000)}"
    if kind == "movetime":
        return f"go movetime {rng.randint(1, 500)}"
    if kind == "clock":
        return f"go wtime {rng.randint(10, 60000)} btime {rng.randint(10, 60000)} winc {rng.randint(0, 500)}"
    if kind == "infinite":
        return "go infinite"
    if kind == "ponder":
        return f"go ponder wtime {rng.randint(100, 60000)} btime {rng.randint(100, 60000)}"
    return "go"


def make_input(seed):
    rng = random.Random(seed)
    lines = ["uci"]
    if rng.random() < 0.5:
        lines.append(f"setoption name MultiPV value {rng.randint(1, 32)}")
    if rng.random() < 0.3:
        lines += ["setoption name UCI_LimitStrength value true", f"setoption name UCI_Elo value {rng.randint(600, 1849)}"]
    if rng.random() < 0.3:
        lines.append(f"setoption name Threads value {rng.choice([2, 3, 4])}")
    for _ in range(rng.randint(1, 8)):
        lines.append(rng.choice(POSITIONS))
        lines.append(random_go(rng))
        for _ in range(rng.randint(0, 2)):
            lines.append(rng.choice(["stop", "isready", "ponderhit", rng.choice(POSITIONS)]))
    ending = rng.choice(["stop", "quit", "end of input"])
    if ending != "end of input":
        lines.append(ending)
    return ending, lines


def run_input(binary, seed, timeout):
    ending, lines = make_input(seed)
    text = "".join(line + "\n" for line in lines)
    gos = 0
    for line in lines:
        if line == "quit":
            break
        gos += line.startswith("go")
    try:
        done = subprocess.run([binary], input=text, capture_output=True, text=True, timeout=timeout,
                              errors="replace")
    except subprocess.TimeoutExpired:
        return seed, ending, gos, 0, "no end within the timeout", text
    best = sum(1 for line in done.stdout.splitlines() if line.startswith("bestmove"))
    fault = ""
    if done.returncode != 0:
        fault = f"exit status {done.returncode}"
    elif best != gos:
        fault = f"{best} bestmoves for {gos} gos"
    elif done.stderr.strip():
        fault = "standard error: " + done.stderr.strip().splitlines()[0]
    return seed, ending, gos, best, fault, text


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--inputs", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    master = random.Random(args.seed)
    seeds = [master.randrange(1 << 32) for _ in range(args.inputs)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(args.jobs, 1)) as pool:
        results = list(pool.map(lambda s: run_input(args.binary, s, args.timeout), seeds))
    rows = collections.OrderedDict((e, collections.Counter()) for e in ("stop", "quit", "end of input"))
    for _, ending, gos, best, fault, _ in results:
        rows[ending]["inputs"] += 1
        rows[ending]["gos"] += gos
        rows[ending]["bestmoves"] += best
        rows[ending]["failed"] += bool(fault)
    print(f"{'ending':14} {'inputs':>7} {'gos':>6} {'bestmoves':>10} {'failed':>7}")
    for ending, row in rows.items():
        print(f"{ending:14} {row['inputs']:7} {row['gos']:6} {row['bestmoves']:10} {row['failed']:7}")
    failed = [r for r in results if r[4]]
    for seed, ending, _, _, fault, text in failed[:10]:
        print(f"\ninput seed {seed} (ends with {ending}): {fault}\n{text}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
