#!/usr/bin/env python3
"""UCI sessions in which lines arrive while the engine searches.

    tests/uci_paced.py BINARY

Each session writes a line, waits for the line it expects, then writes the
next, so that isready, stop, quit and the rest reach the engine during a
search or during the wait for stop after `go infinite`. The waits only
guard against a hang (HANG seconds); nothing here measures time.
"""
import queue
import re
import subprocess
import sys
import threading

HANG = 60.0    # seconds after which a missing answer is a failure
QUIET = 0.5    # seconds during which a line must not come
MOVE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][qrbnm]?$")


class Session:
    def __init__(self, binary, name):
        self.name = name
        self.process = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def fail(self, what):
        self.process.kill()
        tail = "\n".join(self.seen[-15:])
        raise AssertionError(f"{self.name}: {what}\nlast lines:\n{tail}")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def expect(self, pattern, forbidden=None):
        """Reads until a line matches pattern; a line matching forbidden on
        the way fails the session. Returns the matching line."""
        while True:
            try:
                line = self.lines.get(timeout=HANG)
            except queue.Empty:
                self.fail(f"no line matching {pattern!r} within {HANG} s")
            if line is None:
                self.fail(f"output ended before a line matching {pattern!r}")
            self.seen.append(line)
            if forbidden and re.search(forbidden, line):
                self.fail(f"{line!r} came before a line matching {pattern!r}")
            if re.search(pattern, line):
                return line

    def expect_quiet(self, forbidden):
        """No line matching forbidden comes for QUIET seconds."""
        try:
            while True:
                line = self.lines.get(timeout=QUIET)
                if line is None:
                    self.fail("output ended")
                self.seen.append(line)
                if re.search(forbidden, line):
                    self.fail(f"{line!r} came too early")
        except queue.Empty:
            pass

    def close_input(self):
        self.process.stdin.close()

    def expect_exit(self, status=0):
        try:
            got = self.process.wait(timeout=HANG)
        except subprocess.TimeoutExpired:
            self.fail("the process did not end")
        err = self.process.stderr.read()
        if got != status or "Sanitizer" in err or "runtime error" in err:
            self.fail(f"exit status {got}, expected {status}\n{err}")

    def start(self):
        self.send("uci")
        self.expect(r"^uciok$")


def isready_and_stop_during_infinite(binary):
    s = Session(binary, "isready and stop during go infinite")
    s.start()
    s.send("position startpos moves e2e4")
    s.send("go infinite")
    s.expect(r"^info depth 3 ", forbidden=r"^bestmove")
    s.send("isready")
    s.expect(r"^readyok$", forbidden=r"^bestmove")
    # Half a line is not acted on, not even when it begins with stop.
    s.send("stop " + "x" * 9000)
    s.expect_quiet(r"^bestmove")
    s.send("stop")
    best = s.expect(r"^bestmove")
    if not MOVE.match(best):
        s.fail(f"no move in {best!r}")
    s.expect(r"^info string line too long")
    # The engine is idle again and answers in order.
    s.send("isready")
    s.expect(r"^readyok$")
    s.send("quit")
    s.expect_exit()


def infinite_search_that_ends_waits_for_stop(binary):
    s = Session(binary, "a finished infinite search waits for stop")
    s.start()
    # One legal move: the search ends after its first iteration.
    s.send("position fen k7/8/1K6/8/8/8/8/7R b - - 0 1")
    s.send("go infinite")
    s.expect_quiet(r"^bestmove")
    s.send("isready")
    s.expect(r"^readyok$", forbidden=r"^bestmove")
    s.expect_quiet(r"^bestmove")
    s.send("stop")
    s.expect(r"^bestmove a8b8$")
    # No legal move: 0000, also after the wait.
    s.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1")
    s.send("go infinite")
    s.expect_quiet(r"^bestmove")
    s.send("stop")
    s.expect(r"^bestmove 0000$")
    s.close_input()
    s.expect_exit()


def stop_ends_a_deep_search(binary):
    s = Session(binary, "stop during go depth")
    s.start()
    s.send("position startpos")
    s.send("go depth 90")
    s.expect(r"^info depth 4 ", forbidden=r"^bestmove")
    s.send("stop")
    best = s.expect(r"^bestmove")
    if not MOVE.match(best):
        s.fail(f"no move in {best!r}")
    s.send("stop")  # idle: nothing
    s.send("isready")
    s.expect(r"^readyok$", forbidden=r"^bestmove")
    s.close_input()
    s.expect_exit()


def commands_that_need_the_engine_idle(binary):
    s = Session(binary, "position and go during go infinite")
    s.start()
    s.send("position startpos")
    s.send("go infinite")
    s.expect(r"^info depth 3 ", forbidden=r"^bestmove")
    # A GUI must send stop first; the engine takes the position as a stop.
    s.send("position startpos moves e2e4")
    s.expect(r"^bestmove ")
    s.send("go depth 1")
    s.expect(r"^bestmove [a-h][1-8][a-h][1-8]$")
    # During the wait after a finished infinite search as well.
    s.send("position fen k7/8/1K6/8/8/8/8/7R b - - 0 1")
    s.send("go infinite")
    s.expect_quiet(r"^bestmove")
    s.send("ucinewgame")
    s.expect(r"^bestmove a8b8$")
    s.send("isready")
    s.expect(r"^readyok$")
    s.close_input()
    s.expect_exit()


def quit_and_end_of_input_during_search(binary):
    s = Session(binary, "quit during go infinite")
    s.start()
    s.send("go infinite")
    s.expect(r"^info depth 3 ")
    s.send("quit")
    s.expect_exit()

    s = Session(binary, "end of input during go infinite")
    s.start()
    s.send("go infinite")
    s.expect(r"^info depth 3 ")
    s.close_input()
    s.expect(r"^bestmove ")
    s.expect_exit()


def nodes_limit_under_infinite_waits(binary):
    s = Session(binary, "go infinite nodes")
    s.start()
    s.send("go nodes 5000 infinite")
    s.expect(r"^info depth 3 ")
    s.expect_quiet(r"^bestmove")
    s.send("stop")
    s.expect(r"^bestmove ")
    s.send("go nodes 5000")
    s.expect(r"^bestmove ")
    s.close_input()
    s.expect_exit()


def main():
    binary = sys.argv[1]
    for session in (isready_and_stop_during_infinite, infinite_search_that_ends_waits_for_stop,
                    stop_ends_a_deep_search, commands_that_need_the_engine_idle,
                    quit_and_end_of_input_during_search, nodes_limit_under_infinite_waits):
        session(binary)
        print(f"ok: {session.__name__}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
