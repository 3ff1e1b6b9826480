#!/usr/bin/env python3
"""Ctrl-C (SIGINT) at the console and under the protocols.

    tests/console_interrupt.py BINARY

At the console an interrupt during a search stops it as `?` would: `go`
plays its move, `test` gives back the prompt. Each search here would run for
far longer than the waits allow without it, so an answer at all shows the
stop; the output shows where the search was when it came. At the prompt an
interrupt changes nothing, not even the next search. Under xboard and UCI
(`feature sigint=0`) an interrupt is ignored and the search runs to its
depth. The waits only guard against a hang (HANG seconds); nothing here
measures time.
"""
import os
import re
import select
import signal
import subprocess
import sys
import time

HANG = 60.0    # seconds after which a missing answer is a failure
QUIET = 0.3    # seconds during which nothing may be printed
PROMPT = b"ostrel> "
QUEENS = "qqqqqqqk/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQQQQK b - -"


class Session:
    """The program with its output read as bytes: the console's prompt and
    its thinking numbers need not end in a line end."""

    def __init__(self, binary, name):
        self.name = name
        self.process = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.output = b""
        self.seen = 0  # what expect has already matched

    def fail(self, what):
        self.process.kill()
        tail = self.output[-800:].decode("latin-1")
        raise AssertionError(f"{self.name}: {what}\noutput ends:\n{tail}")

    def send(self, line):
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()

    def interrupt(self):
        self.process.send_signal(signal.SIGINT)

    def read(self, seconds):
        """Adds what comes within seconds to the output; False at its end."""
        ready, _, _ = select.select([self.process.stdout], [], [], seconds)
        if not ready:
            return True
        data = os.read(self.process.stdout.fileno(), 65536)
        self.output += data
        return bool(data)

    def expect(self, pattern):
        """Reads until the output after the last match matches pattern (a
        bytes regex, multi-line); returns the text up to the match's end."""
        wanted = re.compile(pattern, re.MULTILINE)
        deadline = time.monotonic() + HANG
        while True:
            found = wanted.search(self.output, self.seen)
            if found:
                text = self.output[self.seen:found.end()]
                self.seen = found.end()
                return text
            if time.monotonic() > deadline:
                self.fail(f"nothing matching {pattern!r} within {HANG} s")
            if not self.read(0.1):
                self.fail(f"output ended before {pattern!r}")

    def expect_quiet(self):
        end = time.monotonic() + QUIET
        while time.monotonic() < end:
            self.read(0.05)
        if len(self.output) > self.seen:
            self.fail(f"{self.output[self.seen:]!r} came unasked")

    def expect_exit(self):
        self.process.stdin.close()
        try:
            status = self.process.wait(timeout=HANG)
        except subprocess.TimeoutExpired:
            self.fail("the process did not end")
        err = self.process.stderr.read().decode("latin-1")
        if status != 0 or "Sanitizer" in err or "runtime error" in err:
            self.fail(f"exit status {status}\n{err}")


def thinking_depths(text):
    return [int(depth) for depth in re.findall(rb"^(?:ostrel> )*(\d+) -?\d+ \d+ \d+ ", text, re.MULTILINE)]


def interrupt_stops_go(binary):
    s = Session(binary, "Ctrl-C during go")
    s.send("sd 8")
    s.send(f"fen {QUEENS}")
    s.send("go")
    # The first iteration ends in a fraction of a second, the second only
    # after seconds (with a mate): the interrupt lands inside the second.
    s.expect(rb"^(?:ostrel> )*1 -?\d+ \d+ \d+ [^\n]*\n")
    s.interrupt()
    text = s.expect(rb"\nmove [a-h][1-8][a-h][1-8]\n\n" + re.escape(PROMPT))
    if thinking_depths(text):
        s.fail(f"the search went on after the interrupt: {text!r}")
    s.send("d")
    s.expect(rb"^side to move: white$")
    s.expect_exit()


def interrupt_stops_test(binary):
    s = Session(binary, "Ctrl-C during test")
    s.send("test 30")
    s.expect(rb"^5 -?\d+ \d+ \d+ [^\n]*\n")
    s.interrupt()
    s.expect(re.escape(PROMPT))
    # The position is the one before the search, and it is still there.
    s.send("d")
    s.expect(rb"^fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n" + re.escape(PROMPT))
    s.expect_exit()


def interrupt_at_the_prompt(binary):
    s = Session(binary, "Ctrl-C at the prompt")
    s.send("sd 3")
    s.expect(rb"maximum search depth is 3 plies\n" + re.escape(PROMPT))
    for _ in range(3):
        s.interrupt()
        s.expect_quiet()
    # Nothing is left over to cut the next search short.
    s.send("test")
    text = s.expect(re.escape(PROMPT))
    if thinking_depths(text) != [1, 2, 3]:
        s.fail(f"the search after interrupts at the prompt was not whole: {text!r}")
    s.interrupt()
    s.send("d")
    s.expect(rb"^fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n")
    s.expect_exit()


# Protocol mode: (name, lines before the search, what starts it, the line
# to interrupt after, the last thinking line, the answer).
PROTOCOL_CASES = [
    ("xboard", ["xboard", "post", "sd 8"], "go", rb"^1 ", rb"^8 ", rb"^move "),
    ("uci", ["uci", "position startpos"], "go depth 8", rb"^info depth 1 ", rb"^info depth 8 ", rb"^bestmove "),
]


def interrupt_ignored_by_protocols(binary):
    for name, setup, go, first, last, answer in PROTOCOL_CASES:
        s = Session(binary, f"Ctrl-C under {name}")
        for line in setup:
            s.send(line)
        s.send(go)
        s.expect(first)
        s.interrupt()
        s.expect(last)
        s.expect(answer)
        s.expect_exit()


def main():
    binary = sys.argv[1]
    for case in (interrupt_stops_go, interrupt_stops_test, interrupt_at_the_prompt,
                 interrupt_ignored_by_protocols):
        case(binary)
    print("console interrupts: all cases passed")


if __name__ == "__main__":
    main()
