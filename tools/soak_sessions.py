#!/usr/bin/env python3
"""Random UCI and xboard sessions against an engine binary, every answer checked.

    tools/soak_sessions.py BINARY [--sessions N] [--seed S] [--jobs J]
        [--protocol uci|xboard|both] [--oracle CMD] [--out DIR] [--show K]
    tools/soak_sessions.py BINARY --session-seed SEED   (one session again)

Each session starts BINARY afresh in an empty folder and picks UCI or xboard
and normal chess or Knightmate at random, and the lines (MultiPV 1 to 32),
the strength level (full or UCI_Elo/Elo 600 to 1849) and the threads (1 to
4) from a generator of its own, then sends a random sequence of
commands a GUI could send, hostile ones included: new games, legal moves,
illegal and garbage moves, positions from legal and malformed FENs, searches
with every kind of limit, stop, isready, ping, `?`, force, undo, remove,
edit, analyze/exit and the rest arriving while the engine searches, and
quit or the end of input at a random point. Fairy-Stockfish (the oracle,
with the same variant) lists the legal moves of every position the session
tracks (`position fen ... moves ...`, `go perft 1`).

Checks:
  - every move the engine plays (xboard `move`) or announces (`bestmove`)
    is legal where it was asked for; `bestmove 0000` only without a move;
  - every `go` gets exactly one `bestmove`: with movetime within the time
    + GRACE, with a clock within the side's clock + GRACE, after `stop`
    (or `?`, or a command that stands for a stop) within STOP_BOUND, else
    within HANG; after `go infinite` not before the stop;
  - an xboard move comes within `st` or the clock + GRACE; none after a
    command that stops the search without a move (new, force, undo,
    setboard, result) and none in analysis mode; after `remove`, `edit`
    (answered "Error (command not legal now): edit") or an `undo` with
    nothing to take back the engine is to move still and plays;
  - every line a search prints (UCI `info ... pv`, xboard thinking lines
    of the engine's turn) plays from the position searched, every move
    legal by the oracle; the lines of one UCI iteration are numbered
    `multipv` 1, 2, ... up to the MultiPV asked for, each a root move of
    its own; a `go` that `quit` or the end of input ends still gets its
    `bestmove` before the process ends;
  - `ping N` is answered by `pong N`, in order; `isready` by `readyok`;
  - a legal move or a protocol command is never answered as unknown;
    a malformed UCI position is reported as bad;
  - after `quit` or the end of input the process ends by itself within
    EXIT_BOUND with status 0, and its standard error holds no sanitizer
    report; it never dies before.

A session stops at its first fault that leaves the state unknown (a hang,
a death). The summary gives, per protocol, the sessions, those that
failed, the moves checked, the gos and the largest lateness past a time
limit and after a stop (ms); then every failure with its session seed, and
the exact commands with their times (seconds from the start) for the
first K sessions of each kind of failure; then the lines printed and
checked (all, and those of several-line searches, of levels, of several
threads) with the share that was legal. DIR (default a new
/tmp/ostrel-soak.*) gets one file per failed session with its commands and
the engine's output. The exit status is 1 when anything failed.
"""
import argparse
import collections
import concurrent.futures
import os
import queue
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_match  # noqa: E402  (the oracle's driver)

GRACE = 0.05        # seconds past a time limit an answer may take (pipes, scheduling)
STOP_BOUND = 1.0    # seconds from stop, `?` or a command standing for stop to the answer
HANG = 30.0         # seconds a search without a time limit may take
EXIT_BOUND = 1.0    # seconds from quit or the end of input to the end of the process
READY_BOUND = 1.0   # seconds for readyok, and for pong while idle or analysing
WAIT_MORE = 5.0     # seconds waited past a missed limit, to measure the lateness
LONG_ST = 3         # `st` of a search that a hostile command interrupts (it runs >= LONG_ST/2)

QUEENS = "qqqqkqqq/1qq5/8/8/8/8/1QQ5/QQQQKQQQ w - - 0 1"
FENS = {
    "normal": [
        None,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "k7/8/1K6/8/8/8/8/7R b - - 0 1",
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
        "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
        "8/P7/8/8/8/8/p7/K6k w - - 0 1",
        "4k3/8/8/8/8/8/8/R3K2R w K - 0 1",
        QUEENS,
    ],
    "knightmate": [
        None,
        "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/Q3K3 b - - 0 1",
        "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
        "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
        "4k3/8/3M4/8/8/3m4/8/4K3 w - - 0 1",
        QUEENS,
    ],
}
IN_CHECK_NOT_TO_MOVE = "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"
GARBAGE_UCI = ["foo", "position", "position fen", "setoption name NoSuchOption value 3",
               "setoption", "debug on", "register later", "ponderhit", "stop", "d", "x" * 9000,
               "go_now", "isready please"]
GARBAGE_XBOARD = ["foo", "hello world", "level", "st", "time", "sd", "accepted setboard",
                  "rejected usermove", "random", "hard", "easy", "computer", "name Someone", "rating 2000 1900",
                  "protover 2", "draw", "bk", "hint", "xyzzy 1 2 3"]
# An xboard thinking line under post: depth, score, centiseconds, nodes, the
# variation (under nopost the numbers of the iterations share one line).
THINKING_LINE = re.compile(r"^(?:ostrel> )*\d+ -?\d+ \d+ \d+ ((?:[a-h][1-8][a-h][1-8]\S* ?)+)$")
REJECTION = re.compile(r"^(?:no such move or command|Illegal move(?: \([^)]*\))?|Error \([^)]*\)): ?(.*)$")
COORD = re.compile(r"^[a-h][1-8][a-h][1-8][qrbnm]?$")


def normal_move(text):
    """e7e8=Q and e7e8Q as e7e8q."""
    return re.sub(r"=?([QRBNMqrbnm])$", lambda m: m.group(1).lower(), text)


class Died(Exception):
    """The engine's output ended."""


class Stuck(Exception):
    """The session cannot go on (a hang); the failure is recorded."""


class Game:
    """A position: a FEN (None: the variant's start) and moves from it."""

    def __init__(self, fen=None, moves=()):
        self.fen = fen
        self.moves = list(moves)

    def plus(self, *moves):
        return Game(self.fen, self.moves + list(moves))

    def uci(self):
        return uci_match.position_command(self.moves, self.fen)


class Session:
    def __init__(self, binary, seed, oracle_command, protocol=None):
        self.rng = random.Random(seed)
        self.seed = seed
        drawn = self.rng.choice(["uci", "xboard"])  # as run_session drew it
        self.protocol = protocol or drawn
        self.variant = self.rng.choice(["normal", "knightmate"])
        self.binary = binary
        self.oracle_command = oracle_command
        self.commands = []      # (seconds from start, line) as sent
        self.output = []        # (seconds from start, line) as received
        self.failures = []      # (kind, detail)
        self.moves_checked = 0
        self.gos = 0
        self.max_late = 0.0     # ms past a time limit
        self.max_after_stop = 0.0
        self.pings = collections.deque()
        self.ping_number = 0
        self.must_accept = {}   # text sent -> what it was, for rejections
        self.cache = {}
        self.dead = False
        self.closed = False
        self.quitting = False
        # The search settings, drawn apart so that the command sequence of a
        # seed stays what it was.
        settings = random.Random(seed * 7919 + 17)
        self.multi_pv = settings.choice([1, 1, 1, 2, 3, 4, 8, 16, 32, settings.randint(1, 32)])
        self.level = settings.choice([None, None, settings.randint(600, 1849)])
        self.threads = settings.choice([1, 1, 2, 4])
        self.lines_seen = collections.Counter()     # lines printed, by kind
        self.lines_illegal = collections.Counter()  # of them with an illegal move or a bad number

    # -- the processes -------------------------------------------------
    def start(self):
        self.folder = tempfile.mkdtemp(prefix="ostrel-soak-session.")
        self.t0 = time.monotonic()
        self.process = subprocess.Popen([self.binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, cwd=self.folder, text=True, bufsize=1,
                                        errors="replace")
        self.lines = queue.Queue()
        self.stderr = []
        self.readers = [threading.Thread(target=self._read, daemon=True),
                        threading.Thread(target=self._read_err, daemon=True)]
        for reader in self.readers:
            reader.start()
        self.oracle_log = []
        self.oracle = uci_match.Engine(self.oracle_command, "oracle", self.oracle_log, self.folder)
        self.oracle.start(self.oracle_variant())

    def oracle_variant(self):
        return [("UCI_Variant", "knightmate")] if self.variant == "knightmate" else []

    def _read(self):
        for line in self.process.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def _read_err(self):
        for line in self.process.stderr:
            self.stderr.append(line)

    def now(self):
        return time.monotonic() - self.t0

    def send(self, text, must_accept=None):
        if self.closed:
            return time.monotonic()
        t = time.monotonic()
        self.commands.append((t - self.t0, text))
        if must_accept:
            self.must_accept[text] = must_accept
        else:
            self.must_accept.pop(text, None)
        try:
            self.process.stdin.write(text + "\n")
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            pass
        return t

    def close_input(self):
        t = time.monotonic()
        self.commands.append((t - self.t0, "<end of input>"))
        self.closed = True
        try:
            self.process.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        return t

    def fail(self, kind, detail):
        self.failures.append((kind, f"at {self.now():.3f} s: {detail}"))

    def read(self, want, until):
        """Reads lines until want(t, line) is true (returns (t, line)) or the
        time `until` (monotonic) passes (returns None)."""
        while True:
            left = until - time.monotonic()
            try:
                t, line = self.lines.get(timeout=max(left, 0.0))
            except queue.Empty:
                return None
            if line is None:
                self.dead = True
                raise Died()
            self.output.append((t - self.t0, line))
            self.common(t, line)
            if want(t, line):
                return t, line

    def drain(self, want=lambda t, line: False):
        """Handles the lines already there."""
        return self.read(want, time.monotonic())

    def common(self, t, line):
        found = re.match(r"^pong (\S+)$", line)
        if found:
            if self.pings and self.pings[0] == found.group(1):
                self.pings.popleft()
            else:
                self.fail("pong out of order", f"{line!r} while waiting for {list(self.pings)}")
        found = REJECTION.match(line.strip())
        if found and found.group(1).strip() in self.must_accept:
            text = found.group(1).strip()
            self.fail(f"{self.must_accept[text]} not understood", f"{line!r}")
        self.on_line(t, line)

    def on_line(self, t, line):
        pass

    def ping(self):
        self.ping_number += 1
        self.pings.append(str(self.ping_number))
        return self.send(f"ping {self.ping_number}", "ping")

    def wait_pongs(self, bound, why):
        if not self.pings:
            return
        got = self.read(lambda t, line: not self.pings, time.monotonic() + bound)
        if got is None:
            self.fail("no pong", f"no pong {list(self.pings)} within {bound:.1f} s {why}")
            raise Stuck()

    def legal(self, game):
        key = (game.fen, tuple(game.moves))
        if key not in self.cache:
            legal, fen, _ = uci_match.oracle_state(self.oracle, game.moves, game.fen)
            self.cache[key] = (legal, fen)
        return self.cache[key]

    def random_game(self):
        """A legal position: one from the list, or one reached by random moves."""
        fen = self.rng.choice(FENS[self.variant])
        game = Game(fen)
        for _ in range(self.rng.choice([0, 0, 1, 2, 3, self.rng.randint(4, 40)])):
            legal, _ = self.legal(game)
            if not legal:
                break
            game = game.plus(self.rng.choice(sorted(legal)))
        if game.moves and self.rng.random() < 0.5:
            game = Game(self.legal(game)[1])
        return game

    def fen_of(self, game):
        return self.legal(game)[1]

    def illegal_move(self, game):
        legal, _ = self.legal(game)
        while True:
            move = (self.rng.choice("abcdefgh") + self.rng.choice("12345678") + self.rng.choice("abcdefgh")
                    + self.rng.choice("12345678") + self.rng.choice(["", "", "", "q", "k", "x"]))
            if not any(m.startswith(move) or move.startswith(m) for m in legal):
                return move

    def malformed_fen(self, game):
        fen = self.fen_of(game)
        board, side, rest = fen.split(" ", 2)
        ranks = board.split("/")
        kind = self.rng.randrange(8)
        if kind == 0:
            i = self.rng.randrange(8)
            ranks[i] = ranks[i] + "x"
        elif kind == 1:
            del ranks[self.rng.randrange(8)]
        elif kind == 2:
            ranks.insert(self.rng.randrange(8), "8")
        elif kind == 3:
            ranks = [r.replace("k", "1").replace("K", "1") for r in ranks]
        elif kind == 4:
            side = "z"
        elif kind == 5:
            return IN_CHECK_NOT_TO_MOVE
        elif kind == 6:
            return self.rng.choice(["", "hello world", "8/8/8/8/8/8/8/8 w - - 0 1", "/" * 40 + " w"])
        else:
            return fen[:fen.index("/", fen.index("/") + 1)]  # two ranks left
        return "/".join(ranks) + " " + side + " " + rest

    # -- the end --------------------------------------------------------
    def finish(self, how, search_running=False):
        """quit or the end of input, then the process must end by itself."""
        self.quitting = True
        t = self.send("quit") if how == "quit" else self.close_input()
        try:
            self.process.wait(timeout=max(t + EXIT_BOUND - time.monotonic(), 0.01))
        except subprocess.TimeoutExpired:
            what = "quit" if how == "quit" else "the end of input"
            self.fail("no exit", f"still running {EXIT_BOUND:.0f} s after {what}"
                      + (" during a search" if search_running else ""))
            self.kill()
            return
        self.collect()
        if self.process.returncode != 0:
            self.fail("exit status", f"exit status {self.process.returncode} after {how}")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.collect()

    def collect(self):
        for reader in self.readers:
            reader.join(timeout=5)
        try:
            self.read(lambda t, line: False, time.monotonic() + 0.2)
        except Died:
            pass

    def check_stderr(self):
        err = "".join(self.stderr)
        if re.search(r"runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer|Sanitizer", err):
            first = next(line for line in err.splitlines()
                         if re.search(r"runtime error|Sanitizer", line))
            self.fail("sanitizer report", first.strip())
        elif err.strip():
            self.fail("standard error", err.strip().splitlines()[0])

    def run(self):
        self.start()
        try:
            try:
                self.play()
            except Died:
                self.process.wait()
                status = self.process.returncode
                self.fail("died", f"the engine ended by itself (status {status})"
                          + (" after quit or end of input" if self.closed else ""))
            except Stuck:
                self.kill()
            except uci_match.EngineFailure as failure:
                self.fail("oracle", str(failure))
                self.kill()
        finally:
            if self.process.poll() is None:
                self.kill()
            self.check_stderr()
            self.oracle.stop()
            try:
                for name in os.listdir(self.folder):
                    os.remove(os.path.join(self.folder, name))
                os.rmdir(self.folder)
            except OSError:
                pass
        return self.result()

    def result(self):
        return {"seed": self.seed, "protocol": self.protocol, "variant": self.variant,
                "failures": self.failures, "moves": self.moves_checked, "gos": self.gos,
                "late": self.max_late, "after_stop": self.max_after_stop,
                "commands": self.commands, "output": self.output,
                "lines": self.lines_seen, "illegal_lines": self.lines_illegal}

    def line_kinds(self):
        kinds = ["all"]
        if self.multi_pv > 1:
            kinds.append("multipv")
        if self.level is not None:
            kinds.append("level")
        if self.threads > 1:
            kinds.append("threads")
        return kinds

    def check_variation(self, moves, game, text):
        """Plays the moves of a printed line with the oracle; False with a
        failure at its first illegal move."""
        at = game
        for i, move in enumerate(moves):
            legal, fen = self.legal(at)
            if normal_move(move) not in legal:
                self.fail("illegal line", f"move {i + 1} ({move}) is not legal in {fen}: {text[:300]!r}")
                return False
            at = at.plus(normal_move(move))
        return True

    def count_line(self, legal):
        for kind in self.line_kinds():
            self.lines_seen[kind] += 1
            if not legal:
                self.lines_illegal[kind] += 1

    def check_move(self, move, game, what):
        legal, fen = self.legal(game)
        self.moves_checked += 1
        if move == "0000":
            if legal:
                self.fail("illegal move", f"{what} 0000 with legal moves, in {fen}")
                return False
            return True
        if move not in legal:
            self.fail("illegal move", f"{what} {move} is not legal in {fen}")
            return False
        return True


class UciSession(Session):
    def __init__(self, *args):
        super().__init__(*args)
        self.searching = None   # the go waiting for its bestmove: a dict
        # The isreadys sent whose readyok has not come, in order: True for
        # garbage such as "isready please" (an isready with a word too many,
        # answered too), whose readyok nobody waits for.
        self.readies = collections.deque()
        self.garbage_readyok = False  # the last readyok answered such garbage

    def is_readyok(self, line):
        """A readyok that answers an isready the session waits for."""
        return line == "readyok" and not self.garbage_readyok

    def send_isready(self, text="isready"):
        self.readies.append(text != "isready")
        return self.send(text)

    def on_line(self, t, line):
        if line == "readyok":
            self.garbage_readyok = self.readies.popleft() if self.readies else False
        if line.startswith("info ") and re.search(r" pv( |$)", line):
            if self.searching is None:
                self.fail("info without a go", f"{line[:300]!r}")
            else:
                self.searching.setdefault("lines", []).append(line)
        if line.startswith("bestmove"):
            if self.searching is None:
                self.fail("extra bestmove", f"{line!r} without a go")
            else:
                self.searching["best"] = (t, line)
                self.searching = None

    def ready(self):
        self.send_isready()
        if self.read(lambda t, line: self.is_readyok(line), time.monotonic() + READY_BOUND) is None:
            self.fail("no readyok", f"no readyok within {READY_BOUND:.0f} s")
            raise Stuck()

    def play(self):
        self.send("uci")
        if self.read(lambda t, line: line == "uciok", time.monotonic() + 5) is None:
            self.fail("no uciok", "no uciok within 5 s")
            raise Stuck()
        if self.variant == "knightmate":
            self.send("setoption name UCI_Variant value knightmate", "option")
        if self.multi_pv != 1:
            self.send(f"setoption name MultiPV value {self.multi_pv}", "option")
        if self.threads != 1:
            self.send(f"setoption name Threads value {self.threads}", "option")
        if self.level is not None:
            self.send("setoption name UCI_LimitStrength value true", "option")
            self.send(f"setoption name UCI_Elo value {self.level}", "option")
        if self.rng.random() < 0.5:
            self.ready()
        self.send("ucinewgame")
        self.game = self.line = Game()
        for _ in range(self.rng.randint(3, 25)):
            action = self.rng.choices(["position", "bad position", "go", "isready", "garbage", "ucinewgame",
                                       "ping", "end"], [4, 1.5, 6, 1, 1, 0.5, 0.5, 0.3])[0]
            if action == "position":
                self.position()
            elif action == "bad position":
                self.bad_position()
            elif action == "go":
                if self.go():
                    return
            elif action == "isready":
                self.ready()
            elif action == "garbage":
                garbage = self.rng.choice(GARBAGE_UCI)
                if garbage.split()[:1] == ["isready"]:
                    self.send_isready(garbage)
                else:
                    self.send(garbage)
            elif action == "ucinewgame":
                self.send("ucinewgame")
                self.game = None    # the engine need not keep its position
            elif action == "ping":
                # not UCI: answered with info string, and nothing else happens
                self.send("ping 1")
            else:
                break
        self.drain()
        self.finish(self.rng.choice(["quit", "end of input"]))

    def position(self):
        choice = self.rng.random()
        if choice < 0.5 and self.line is not None:
            game = self.line
            for _ in range(self.rng.randint(0, 2)):
                legal, _ = self.legal(game)
                if legal:
                    game = game.plus(self.rng.choice(sorted(legal)))
        else:
            game = self.random_game()
        self.game = self.line = game
        if game.fen is None and self.rng.random() < 0.3:
            game = Game(self.fen_of(Game()), game.moves)
        self.send(game.uci(), "position")

    def bad_position(self):
        base = self.game or self.random_game()
        kind = self.rng.randrange(3)
        if kind == 0:
            text = "position fen " + self.malformed_fen(base)
        elif kind == 1:
            text = base.uci() + (" " if base.moves else " moves ") + self.illegal_move(base)
        else:
            text = self.rng.choice(["position startpos moves e2e4 e7e5 zz", "position fen",
                                    "position", "position fen " + "x" * 9000])
        self.send(text)
        self.send_isready()
        said = []
        got = self.read(lambda t, line: said.append(line) or self.is_readyok(line), time.monotonic() + READY_BOUND)
        if got is None:
            self.fail("no readyok", f"no readyok within {READY_BOUND:.0f} s")
            raise Stuck()
        if not any(line.startswith("info string") for line in said):
            self.fail("bad position taken", f"no info string after {text[:200]!r}")
            self.game = None    # whatever the engine made of it

    def go(self):
        """One go; returns True when the session ended during it."""
        if self.game is None:
            self.position()
        game = self.game
        legal, fen = self.legal(game)
        white = fen.split()[1] == "w"
        kind = self.rng.choice(["depth", "movetime", "clock", "nodes", "infinite"])
        limit = None
        must_stop = False
        if kind == "depth":
            if self.rng.random() < 0.2:
                text, must_stop = "go depth 30", True
            else:
                text = f"go depth {self.rng.randint(1, 6)}"
        elif kind == "movetime":
            ms = self.rng.randint(10, 300)
            text, limit = f"go movetime {ms}", ms / 1000
        elif kind == "clock":
            wtime, btime = self.rng.randint(10, 5000), self.rng.randint(10, 5000)
            inc = self.rng.choice([0, self.rng.randint(0, 200)])
            text = f"go wtime {wtime} btime {btime} winc {inc} binc {inc}"
            if self.rng.random() < 0.3:
                text += f" movestogo {self.rng.randint(1, 40)}"
            limit = (wtime if white else btime) / 1000
        elif kind == "nodes":
            text = f"go nodes {self.rng.randint(1000, 200000)}"
        else:
            text, must_stop = "go infinite", True
        mids = ["stop", "isready", "position", "quit", "end of input"]
        mid = self.rng.choice(mids) if must_stop else self.rng.choice([None, None, None] + mids)
        if must_stop and mid == "isready":
            mid = "stop"
        delay = self.rng.uniform(0, min(limit * 1.2, 0.4) if limit else 0.5)
        self.gos += 1
        search = {"best": None}
        self.searching = search
        start = self.send(text)
        bound = start + (limit + GRACE if limit is not None else HANG)
        stopped = None
        if mid:
            self.read(lambda t, line: search["best"] is not None, start + delay)
            if search["best"] is not None and kind == "infinite":
                self.fail("bestmove before stop", f"{search['best'][1]!r} before stop after {text}")
            running = search["best"] is None
            if mid in ("quit", "end of input"):
                self.finish(mid, running)
                self.check_lines(search, game)
                if search["best"]:
                    self.check_best(search, game, text, start, limit, None)
                elif self.process.returncode == 0:  # it left by itself
                    self.fail("no bestmove", f"no bestmove for {text!r} before the program ended after {mid}"
                              f", in {fen}")
                return True
            if mid == "stop":
                stopped = self.send("stop")
            elif mid == "isready":
                t = self.send_isready()
                if self.read(lambda t, line: self.is_readyok(line), t + READY_BOUND) is None:
                    self.fail("no readyok", f"no readyok within {READY_BOUND:.0f} s during {text}")
            else:
                self.position()
                stopped = time.monotonic()
            if stopped and running:
                bound = min(bound, stopped + STOP_BOUND)
        elif must_stop:
            bound = start + HANG
        if search["best"] is None:
            self.read(lambda t, line: search["best"] is not None, bound)
        if search["best"] is None:
            limit_text = "its limit" if limit else "stop" if stopped else "the hang bound"
            self.read(lambda t, line: search["best"] is not None, bound + WAIT_MORE)
            if search["best"] is None:
                self.fail("no bestmove", f"no bestmove {bound + WAIT_MORE - start:.2f} s after "
                          f"{text!r} ({limit_text} passed), in {fen}")
                if not stopped:
                    self.send("stop")
                    self.read(lambda t, line: search["best"] is not None, time.monotonic() + STOP_BOUND)
                if search["best"] is None:
                    raise Stuck()
            else:
                late = search["best"][0] - (bound - (GRACE if limit and not stopped else 0))
                self.fail("late bestmove", f"bestmove {late * 1000:.0f} ms after {limit_text} "
                          f"for {text!r}" + (f" and {mid}" if mid else "") + f" in {fen}")
        self.check_best(search, game, text, start, limit, stopped)
        if mid == "position":
            return False
        best = search["best"][1].split()
        # the game a later position may go on with (the engine keeps its position)
        self.line = game.plus(best[1]) if len(best) > 1 and best[1] in legal else game
        return False

    def check_lines(self, search, game):
        """The info lines of one search: each variation legal from the
        position searched, and the lines of an iteration numbered from 1 up
        to the MultiPV in force, each with a root move of its own."""
        asked = self.multi_pv
        number, roots = 0, set()
        for line in search.pop("lines", []):
            words = line.split()
            moves = words[words.index("pv") + 1:]
            found = re.search(r" multipv (\d+)", line)
            k = int(found.group(1)) if found else 1
            good = bool(moves)
            if k == 1:
                number, roots = 0, set()
            if k != number + 1 or k > asked:
                self.fail("bad line number", f"multipv {k} after {number} with MultiPV {asked}: {line[:300]!r}")
                good = False
            number = k
            if moves and moves[0] in roots:
                self.fail("root move twice", f"{moves[0]} again in one iteration: {line[:300]!r}")
                good = False
            if moves:
                roots.add(moves[0])
            else:
                self.fail("empty line", f"{line[:300]!r}")
            good = self.check_variation(moves, game, line) and good
            self.count_line(good)

    def check_best(self, search, game, text, start, limit, stopped):
        self.check_lines(search, game)
        t, line = search["best"]
        words = line.split()
        self.check_move(words[1] if len(words) > 1 else "(none)", game, f"after {text!r}: bestmove")
        if limit is not None:
            self.max_late = max(self.max_late, (t - start - limit) * 1000)
        if stopped is not None:
            self.max_after_stop = max(self.max_after_stop, (t - stopped) * 1000)


class XboardSession(Session):
    def __init__(self, *args):
        super().__init__(*args)
        self.expecting = None   # the engine's turn: a dict
        self.cancelled = None   # a command that stopped the search without a move
        self.planned = None     # the command planned for the middle of the next search
        self.analysing = False
        self.rejected_edits = 0  # edits sent whose refusal has not come yet
        self.move_t = None  # when the engine's last line, its move, came
        self.result_owed = False  # the engine's move ended the game: its result follows

    def on_line(self, t, line):
        words = line.split()
        if not words:
            return
        # Lines read late may have been printed before the turn began (by a
        # ponder search after `hard`): only those printed since count.
        if (THINKING_LINE.match(line) and self.expecting is not None and "answer" not in self.expecting
                and t >= self.expecting.get("start", 0)):
            self.expecting.setdefault("lines", []).append(line)
        if line == "Error (command not legal now): edit":
            if self.rejected_edits == 0:
                self.fail("edit refused unasked", f"{line!r}")
            self.rejected_edits = max(self.rejected_edits - 1, 0)
        # A game that ends before the engine moves gets its result instead;
        # a result that came after the engine's own move with nothing sent in
        # between belongs to that move.
        result = words[0] in ("1-0", "0-1", "1/2-1/2") and line.endswith("}")
        move_t, self.move_t = self.move_t, (t if words[0] == "move" else None)
        if result and self.result_owed:
            self.result_owed = False    # the engine's move left no legal move
            return
        if result and move_t is not None and not any(
                move_t - self.t0 <= sent < t - self.t0 for sent, _ in self.commands[-50:]):
            return                      # a draw by rule, say
        if words[0] == "move" or words[0] == "resign" or result or line.startswith("game over:"):
            if self.expecting is not None and "answer" not in self.expecting:
                self.expecting["answer"] = (t, line)
            elif words[0] == "move" and self.analysing:
                self.fail("move while analysing", f"{line!r}")
            elif words[0] == "move" and not self.closed and not self.quitting:
                after = f" after {self.cancelled!r} during the search" if self.cancelled else ""
                self.fail("unexpected move", f"{line!r}{after}")

    def send_time_control(self):
        self.st = None
        self.clock = None
        kind = self.tc_kind
        if kind == "sd":
            self.send(f"sd {self.tc_value}", "sd")
        elif kind == "st":
            self.send(f"st {self.tc_value}", "st")
            self.st = self.tc_value
        else:
            self.send(f"level 0 {self.tc_value} {self.rng.randint(0, 2)}", "level")

    def new_game(self):
        self.send("new", "new")
        self.game = Game()
        self.engine_side = "b"
        if self.variant == "knightmate":
            self.send("variant knightmate", "variant")
        self.send_time_control()

    def play(self):
        self.send("xboard")
        self.send("protover 2", "protover")
        if self.read(lambda t, line: line == "feature done=1", time.monotonic() + 5) is None:
            self.fail("no features", "no 'feature done=1' within 5 s")
            raise Stuck()
        if self.multi_pv != 1:
            self.send(f"option MultiPV={self.multi_pv}", "option")
        if self.threads != 1:
            self.send(f"cores {self.threads}", "cores")
        if self.level is not None:
            self.send(f"option Elo={self.level}", "option")
        self.tc_kind = self.rng.choices(["sd", "st", "level"], [4, 1, 4])[0]
        self.tc_value = {"sd": self.rng.randint(1, 5), "st": 1, "level": self.rng.randint(1, 5)}[self.tc_kind]
        self.new_game()
        self.send(self.rng.choice(["post", "nopost"]))
        for _ in range(self.rng.randint(4, 30)):
            if self.game is None:
                self.send("force", "force")
                self.engine_side = None
                if self.rng.random() < 0.5:
                    self.new_game()
                else:
                    self.setboard(self.random_game())
            action = self.rng.choices(
                ["move", "illegal move", "go", "force", "new", "setboard", "bad setboard", "undo", "remove",
                 "edit", "ping", "post", "garbage", "analyze", "result", "end"],
                [6, 1, 2, 1, 0.7, 1.5, 0.7, 1, 0.6, 0.3, 1, 0.5, 0.7, 0.8, 0.3, 0.3])[0]
            if self.step(action):
                return
        self.drain()
        self.finish(self.rng.choice(["quit", "end of input"]))

    def setboard(self, game):
        fen = self.fen_of(game)
        self.send("setboard " + fen, "setboard")
        self.game = Game(fen)

    def side_to_move(self):
        return self.fen_of(self.game).split()[1]

    def step(self, action):
        """One action while the engine waits; True when the session ended."""
        legal, fen = self.legal(self.game)
        if action == "move":
            if not legal:
                self.new_game()
                return False
            move = self.rng.choice(sorted(legal))
            self.game = self.game.plus(move)
            if self.engine_side == self.side_to_move():
                self.plan_turn()
            self.send(move, "legal move")
            return self.engine_turn()
        if action == "illegal move":
            # no SAN: the engine reads it at the prompt and under xboard alike
            self.send(self.rng.choice([self.illegal_move(self.game), self.illegal_move(self.game),
                                       "0000", "e2e4e4", "a9a1", "e7e8k", "O-O-O-O"]))
            return False
        if action == "go":
            self.engine_side = self.side_to_move()
            self.plan_turn()
            self.send("go", "go")
            return self.engine_turn()
        if action == "force":
            self.send("force", "force")
            self.engine_side = None
        elif action == "new":
            self.new_game()
        elif action == "setboard":
            self.send("force", "force")
            self.engine_side = None
            self.setboard(self.random_game())
        elif action == "bad setboard":
            self.send("force", "force")
            self.engine_side = None
            self.send("setboard " + self.malformed_fen(self.game))
            self.game = None
        elif action == "undo":
            self.send("force", "force")
            self.engine_side = None
            self.send("undo", "undo")
            if self.game.moves:
                self.game = Game(self.game.fen, self.game.moves[:-1])
        elif action == "remove":
            if len(self.game.moves) >= 2 and self.engine_side not in (None, self.side_to_move()):
                self.send("remove", "remove")
                self.game = Game(self.game.fen, self.game.moves[:-2])
        elif action == "edit":
            self.edit()
        elif action == "ping":
            self.ping()
            self.wait_pongs(READY_BOUND, "while idle")
        elif action == "post":
            self.send(self.rng.choice(["post", "nopost"]))
        elif action == "garbage":
            self.send(self.rng.choice(GARBAGE_XBOARD))
        elif action == "result":
            self.send(self.rng.choice(["result 1-0 {White mates}", "result 1/2-1/2 {Draw}", "result * {?}"]),
                      "result")
            self.engine_side = None
        elif action == "analyze":
            return self.analyze()
        else:
            self.drain()
            self.finish(self.rng.choice(["quit", "end of input"]))
            return True
        return self.engine_turn()

    def edit(self):
        """`edit`, which an engine with setboard=1 is never sent: it is
        answered "Error (command not legal now): edit" and changes nothing."""
        self.send("edit")
        self.rejected_edits += 1

    def send_clock(self):
        if self.tc_kind == "level" or self.rng.random() < 0.2:
            self.clock = self.rng.randint(1, 500)
            self.send(f"time {self.clock}", "time")
            self.send(f"otim {self.rng.randint(1, 500)}", "otim")

    def limit(self):
        limits = [x for x in (self.st, self.clock / 100 if self.clock is not None else None) if x is not None]
        return min(limits) if limits else None

    def plan_turn(self):
        """Before the line that gives the engine its turn: the clock, and the
        command that will come in the middle of the search, if any."""
        game = self.game
        legal, _ = self.legal(game)
        mid = None
        if legal and self.rng.random() < 0.4:
            mid = self.rng.choice(["?", "ping", "post", "time", "force", "new", "undo", "remove", "edit",
                                   "setboard", "result", "quit", "end of input"])
        if mid == "remove" and len(game.moves) < 2:
            mid = "force"
        if mid in ("force", "new", "undo", "remove", "edit", "setboard", "result"):
            # a search that cannot end before the command comes
            self.send(f"st {LONG_ST}", "st")
            self.st = LONG_ST
            self.clock = None   # no time after it, which could shorten it
        else:
            self.send_clock()
        self.planned = mid

    def engine_turn(self, hostile=True):
        """When the engine is to move: waits for its move, perhaps with a
        command in the middle of the search. True when the session ended."""
        mid, self.planned = (self.planned if hostile else None), None
        if self.engine_side is None or self.engine_side != self.side_to_move():
            return False
        game = self.game
        legal, fen = self.legal(game)
        start = time.monotonic()
        limit = self.limit()
        bound = start + (limit + GRACE if limit is not None else HANG)
        turn = {"start": start}
        self.expecting = turn
        self.cancelled = None
        stopped = None
        if mid:
            self.read(lambda t, line: "answer" in turn, start + self.rng.uniform(0, 0.3))
            if "answer" not in turn:
                if mid in ("quit", "end of input"):
                    self.expecting = None
                    self.finish(mid, True)
                    return True
                if mid == "?":
                    stopped = self.send("?", "?")
                    bound = min(bound, stopped + STOP_BOUND)
                elif mid == "ping":
                    self.ping()
                elif mid == "post":
                    self.send(self.rng.choice(["post", "nopost"]))
                elif mid == "time":
                    self.send(f"otim {self.rng.randint(1, 500)}", "otim")
                else:
                    self.expecting = None
                    self.cancel(mid)
                    return False
        if "answer" not in turn:
            self.read(lambda t, line: "answer" in turn, bound)
        if "answer" not in turn:
            self.read(lambda t, line: "answer" in turn, bound + WAIT_MORE)
            if "answer" not in turn:
                self.expecting = None
                self.fail("no move", f"no move {bound + WAIT_MORE - start:.2f} s after the engine's "
                          f"turn began (limit {limit} s), in {fen}")
                raise Stuck()
            late = turn["answer"][0] - bound + (GRACE if limit is not None else 0)
            self.fail("late move", f"move {late * 1000:.0f} ms after the limit ({limit} s) in {fen}")
        self.expecting = None
        self.gos += 1
        for thought in turn.pop("lines", []):
            moves = THINKING_LINE.match(thought).group(1).split()
            self.count_line(self.check_variation(moves, game, thought))
        t, line = turn["answer"]
        if limit is not None:
            self.max_late = max(self.max_late, (t - start - limit) * 1000)
        if stopped is not None:
            self.max_after_stop = max(self.max_after_stop, (t - stopped) * 1000)
        words = line.split()
        if words[0] == "move":
            move = normal_move(words[1] if len(words) > 1 else "")
            if self.check_move(move, game, "the engine played"):
                self.game = game.plus(move)
                self.result_owed = not self.legal(self.game)[0]
                # the engine may play on when it plays both sides: not used here
            else:
                self.game = None
        elif words[0] == "resign":
            self.game = None        # the move was played but not announced
        else:
            self.engine_side = None
            if legal:
                self.fail("false game over", f"{line!r} with legal moves in {fen}")
        return False

    def cancel(self, command):
        """A command that stops the search without a move; a ping then shows
        the search has ended."""
        self.cancelled = command
        if command == "force":
            self.send("force", "force")
            self.engine_side = None
        elif command == "new":
            self.new_game()
        elif command == "undo" and not self.game.moves:
            # nothing to take back: the engine is to move still and searches anew
            self.send("undo")
            return self.engine_turn(hostile=False)
        elif command == "undo":
            self.send("undo", "undo")
            self.engine_side = None
            self.game = Game(self.game.fen, self.game.moves[:-1])
        elif command == "remove":
            # the engine is to move again: it searches anew and plays
            self.send("remove", "remove")
            self.game = Game(self.game.fen, self.game.moves[:-2])
            return self.engine_turn(hostile=False)
        elif command == "edit":
            # the search stops, edit is refused, and the engine searches anew
            self.edit()
            return self.engine_turn(hostile=False)
        elif command == "setboard":
            self.send("force", "force")
            self.engine_side = None
            self.setboard(self.random_game())
        elif command == "result":
            self.send("result 1/2-1/2 {Draw}", "result")
            self.engine_side = None
        self.ping()
        self.wait_pongs(STOP_BOUND, f"after {command!r} during a search")
        self.cancelled = None
        return False

    def analyze(self):
        self.send("analyze", "analyze")
        self.analysing = True
        for _ in range(self.rng.randint(1, 8)):
            self.read(lambda t, line: False, time.monotonic() + self.rng.uniform(0, 0.3))
            legal, _ = self.legal(self.game)
            action = self.rng.choice(["move", "move", "illegal", "undo", ".", "ping", "post", "new",
                                      "setboard", "quit", "end of input"])
            if action == "move" and legal:
                move = self.rng.choice(sorted(legal))
                self.send(move, "legal move")
                self.game = self.game.plus(move)
            elif action == "illegal":
                self.send(self.illegal_move(self.game))
            elif action == "undo" and self.game.moves:
                self.send("undo", "undo")
                self.game = Game(self.game.fen, self.game.moves[:-1])
            elif action == ".":
                self.send(".")
            elif action == "ping":
                self.ping()
                self.wait_pongs(READY_BOUND, "in analysis mode")
            elif action == "post":
                self.send(self.rng.choice(["post", "nopost"]))
            elif action == "new":
                self.send("new", "new")
                self.game = Game()
                if self.variant == "knightmate":
                    self.send("variant knightmate", "variant")
            elif action == "setboard":
                self.setboard(self.random_game())
            elif action in ("quit", "end of input"):
                self.finish(action, True)
                return True
        self.send("exit", "exit")
        self.analysing = False
        self.engine_side = None
        self.read(lambda t, line: False, time.monotonic() + 0.05)
        return False


def run_session(binary, seed, oracle, protocol):
    rng = random.Random(seed)
    chosen = protocol if protocol in ("uci", "xboard") else rng.choice(["uci", "xboard"])
    cls = UciSession if chosen == "uci" else XboardSession
    return cls(binary, seed, oracle, chosen).run()


def write_report(path, result):
    with open(path, "w") as f:
        f.write(f"session seed {result['seed']}: {result['protocol']}, {result['variant']}\n")
        for kind, detail in result["failures"]:
            f.write(f"FAIL {kind}: {detail}\n")
        f.write("commands (seconds from the start):\n")
        for t, line in result["commands"]:
            f.write(f"  {t:8.3f}  {line[:300]}\n")
        f.write("output:\n")
        for t, line in result["output"]:
            f.write(f"  {t:8.3f}  {line[:300]}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--sessions", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--session-seed", type=int, action="append", default=[],
                        help="run only the session with this seed (as printed)")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--protocol", choices=["uci", "xboard", "both"], default="both")
    parser.add_argument("--oracle", default="/usr/games/fairy-stockfish")
    parser.add_argument("--out", default="")
    parser.add_argument("--show", type=int, default=2, help="command lists printed per kind of failure")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        sys.exit(f"soak_sessions: no program at {binary}")
    if not os.access(args.oracle.split()[0], os.X_OK):
        sys.exit(f"soak_sessions: no oracle at {args.oracle} (apt-get install fairy-stockfish)")
    master = random.Random(args.seed)
    seeds = args.session_seed or [master.randrange(1 << 32) for _ in range(args.sessions)]
    out = args.out or tempfile.mkdtemp(prefix="ostrel-soak.")
    os.makedirs(out, exist_ok=True)
    print(f"soak_sessions: {len(seeds)} sessions of {binary}, seed {args.seed}, {args.jobs} at a time; "
          f"failed sessions in {out}", flush=True)
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(args.jobs, 1)) as pool:
        results = list(pool.map(run_session, [binary] * len(seeds), seeds, [args.oracle] * len(seeds),
                                [args.protocol] * len(seeds)))

    rows = collections.OrderedDict((p, collections.Counter()) for p in ("uci", "xboard"))
    late = {p: 0.0 for p in rows}
    after_stop = {p: 0.0 for p in rows}
    kinds = collections.OrderedDict()
    for r in results:
        row = rows[r["protocol"]]
        row["sessions"] += 1
        row[r["variant"]] += 1
        row["failed"] += bool(r["failures"])
        row["moves"] += r["moves"]
        row["gos"] += r["gos"]
        late[r["protocol"]] = max(late[r["protocol"]], r["late"])
        after_stop[r["protocol"]] = max(after_stop[r["protocol"]], r["after_stop"])
        for kind, _ in r["failures"]:
            kinds.setdefault(kind, []).append(r)
        if r["failures"]:
            write_report(os.path.join(out, f"session-{r['seed']}.txt"), r)

    print()
    print(f"{'protocol':9} {'sessions':>8} {'normal':>7} {'kmate':>6} {'failed':>7} {'moves':>7} {'gos':>6} "
          f"{'max late ms':>12} {'max after stop ms':>18}")
    total = collections.Counter()
    for p, row in rows.items():
        total.update(row)
        print(f"{p:9} {row['sessions']:8} {row['normal']:7} {row['knightmate']:6} {row['failed']:7} "
              f"{row['moves']:7} {row['gos']:6} {late[p]:12.0f} {after_stop[p]:18.0f}")
    print(f"{'total':9} {total['sessions']:8} {total['normal']:7} {total['knightmate']:6} {total['failed']:7} "
          f"{total['moves']:7} {total['gos']:6} {max(late.values()):12.0f} {max(after_stop.values()):18.0f}")
    seen, illegal = collections.Counter(), collections.Counter()
    for r in results:
        seen.update(r["lines"])
        illegal.update(r["illegal_lines"])
    print("\nlines printed by searches (UCI info ... pv, xboard thinking lines of the engine's turn):")
    for kind, label in (("all", "all"), ("multipv", "MultiPV 2 to 32"), ("level", "at a strength level"),
                        ("threads", "on 2 or 4 threads")):
        n = seen[kind]
        share = f"{100.0 * (n - illegal[kind]) / n:.3f}% legal" if n else "none"
        print(f"  {label:22} {n:8} lines, {illegal[kind]:6} with an illegal move or a bad number: {share}")
    if kinds:
        print("\nfailures by kind (failures, sessions):")
        for kind, sessions in kinds.items():
            print(f"  {kind}: {len(sessions)}, {len(set(r['seed'] for r in sessions))} sessions")
        print("\nfailures:")
        for r in results:
            for kind, detail in r["failures"]:
                print(f"  session {r['seed']} ({r['protocol']}, {r['variant']}): {kind}: {detail[:300]}")
        print("\nreproducers (tools/soak_sessions.py BINARY --session-seed SEED runs one again):")
        for kind, sessions in kinds.items():
            shown = []
            for r in sessions:
                if r["seed"] in shown or len(shown) >= args.show:
                    continue
                shown.append(r["seed"])
                print(f"\n  [{kind}] session seed {r['seed']} ({r['protocol']}, {r['variant']}), "
                      f"commands at seconds from the start:")
                for t, line in r["commands"]:
                    print(f"    {t:8.3f}  {line if len(line) <= 200 else line[:200] + f'... ({len(line)} chars)'}")
    return 1 if kinds else 0


if __name__ == "__main__":
    sys.exit(main())
