#!/usr/bin/env python3
"""How far past its limit Ostrel answers, over a table of clocks.

    tools/clock_overstep.py BINARY [--runs N] [--jobs J] [--quick]

For each position (the start, Kiwipete, a position full of queens) and
each limit (10 ms, 30 ms, 100 ms, 1 s, 10 s) it times, from the moment the
line that starts the search is written to the moment the answer is read:
  - UCI `go wtime T btime T` and `go movetime T`, to `bestmove`;
  - xboard `time T/10` (centiseconds, with `otim` and `level 0 5 0`) and
    `st T/1000` (whole seconds only), to `move`;
  - `stop` (UCI, during `go infinite`) and `?` (xboard, during `st 30`)
    written after T, to the answer.
Each cell is run N times (the 10 s ones at most 3 times) in fresh
processes, J at a time, and the worst time is kept. The overstep is the
time past the limit: the clock itself for wtime and `time` (a clock that
runs out loses), the time for movetime and `st`, and 0 for a stop. The
output is one line per cell and the worst overstep of each kind.
"""
import argparse
import concurrent.futures
import subprocess
import sys
import time

POSITIONS = {
    "start": "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "kiwipete": "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "queens": "qqqqkqqq/1qq5/8/8/8/8/1QQ5/QQQQKQQQ w - - 0 1",
}
LIMITS_MS = [10, 30, 100, 1000, 10000]
LONG_RUNS = 3  # runs of a 10 s cell


class Engine:
    def __init__(self, binary):
        self.process = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, prefix):
        for line in self.process.stdout:
            if line.startswith(prefix):
                return line
        raise RuntimeError(f"no {prefix!r}")

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def uci_session(binary, fen):
    engine = Engine(binary)
    engine.send("uci")
    engine.wait_for("uciok")
    engine.send(f"position fen {fen}")
    engine.send("isready")
    engine.wait_for("readyok")
    return engine


def xboard_session(binary, fen, limit_lines):
    engine = Engine(binary)
    for line in ["xboard", "protover 2", "new", "force", "post"] + limit_lines + [f"setboard {fen}", "ping 1"]:
        engine.send(line)
    engine.wait_for("pong 1")
    return engine


def timed(engine, line, answer, after_ms=0, stopper=None):
    """Milliseconds from writing line (or, with a stopper, from writing the
    stopper after_ms later) to the answer."""
    engine.send(line)
    start = time.monotonic()
    if stopper is not None:
        time.sleep(after_ms / 1000)
        engine.send(stopper)
        start = time.monotonic()
    engine.wait_for(answer)
    elapsed = (time.monotonic() - start) * 1000
    engine.close()
    return elapsed


def run_cell(binary, kind, fen, limit_ms):
    if kind == "uci wtime":
        return timed(uci_session(binary, fen), f"go wtime {limit_ms} btime {limit_ms}", "bestmove")
    if kind == "uci movetime":
        return timed(uci_session(binary, fen), f"go movetime {limit_ms}", "bestmove")
    if kind == "uci stop":
        return timed(uci_session(binary, fen), "go infinite", "bestmove", limit_ms, "stop")
    if kind == "xboard time":
        engine = xboard_session(binary, fen, ["level 0 5 0", f"time {limit_ms // 10}", f"otim {limit_ms // 10}"])
        return timed(engine, "go", "move")
    if kind == "xboard st":
        return timed(xboard_session(binary, fen, [f"st {limit_ms // 1000}"]), "go", "move")
    if kind == "xboard ?":
        return timed(xboard_session(binary, fen, ["st 30"]), "go", "move", limit_ms, "?")
    raise ValueError(kind)


KINDS = ["uci wtime", "uci movetime", "xboard time", "xboard st", "uci stop", "xboard ?"]


def cells():
    for kind in KINDS:
        for name, fen in POSITIONS.items():
            for limit in LIMITS_MS:
                if kind == "xboard st" and limit < 1000:
                    continue  # st takes whole seconds
                yield kind, name, fen, limit


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--quick", action="store_true", help="leave out the 10 s cells")
    options = parser.parse_args()

    table = [cell for cell in cells() if not (options.quick and cell[3] == 10000)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        futures = {}
        for cell in table:
            runs = min(options.runs, LONG_RUNS) if cell[3] == 10000 else options.runs
            for _ in range(runs):
                futures[pool.submit(run_cell, options.binary, cell[0], cell[2], cell[3])] = cell
        for future in concurrent.futures.as_completed(futures):
            results.setdefault(futures[future], []).append(future.result())

    worst = {}
    for kind, name, fen, limit in table:
        times = results[(kind, name, fen, limit)]
        stop = kind in ("uci stop", "xboard ?")
        over = max(times) - (0 if stop else limit)
        worst[kind] = max(worst.get(kind, over), over)
        print(f"{kind:13} {name:9} {limit:6} ms  runs {len(times):2}  worst {max(times):8.1f} ms  "
              f"over {over:7.1f} ms")
    print()
    for kind in KINDS:
        print(f"worst overstep, {kind}: {worst[kind]:.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
