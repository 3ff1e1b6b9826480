#!/usr/bin/env python3
"""Pipes a command file into the program and compares its whole output.

A case NAME in tests/transcripts consists of
  NAME.in    the standard input
  NAME.out   the expected standard output, byte for byte
  NAME.args  optional: the command-line arguments, on one line
  NAME.d/    optional: files copied into the working directory first
  NAME.status optional: the expected exit status (default 0)
  NAME.env   optional: KEY=VALUE lines added to the environment
  NAME.paced optional marker: the input is paced (below)
  NAME.driven optional marker: the input is driven (below)

The program always runs in a fresh empty directory (plus NAME.d), with the
calendar time fixed by the fake_time library and OSTREL_REPEATABLE set, so
that a UCI session seeds its generator as the console does. In NAME.out the token @CS@
stands for the one field that depends on the clock, the elapsed
centiseconds of a thinking line; it matches any decimal number. Output
that depends on when a line arrived during a search is written with
  @N@         any decimal number, signed or not
  @MOVE@      any move in coordinate notation
  @THINKING@  on a line of its own: any number of thinking lines, none too
  @INFO@      on a line of its own: any number of UCI "info depth" lines

By default the whole input is piped at once. In protocol mode the engine
reads lines while it searches, which no GUI counts on; a paced case sends
its lines one at a time once the line "xboard" has been sent, each followed
by "ping N", and waits for "pong N" before the next. A ping waits for the
end of a search, so every line then arrives between searches, as from a
GUI. Those pongs are taken out of the output before it is compared.

A driven case writes its lines as they come, except the lines
"@wait REGEX", which wait until the program has printed a whole line that
REGEX matches from its start, counting only the lines printed since the
previous wait. So a line can be made to arrive during a given search.
Only whole lines count: the console's prompt, and the thinking numbers
under nopost (at the console, or after xboard's "nopost"), stay on one open
line until the move, so a wait for them never ends; such a case waits for
thinking lines under "post" instead. REGEX is a Python expression: "(",
"?" and "." in a wanted line need a backslash.
"""
import argparse
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time

MOVE = rb"[a-h][1-8][a-h][1-8](?:=?[QRBNMqrbnm])?"
MASKS = {
    b"@CS@": rb"[0-9]+",
    b"@N@": rb"-?[0-9]+",
    b"@MOVE@": MOVE,
    b"@THINKING@\n": rb"(?:[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ (?:" + MOVE + rb" )*\n)*",
    b"@INFO@\n": rb"(?:info depth [^\n]*\n)*",
}
PACE_BASE = 900000  # the numbers of the runner's pings
WAIT_SECONDS = 120  # the longest wait for one line of output


def expected_pattern(expected: bytes) -> re.Pattern:
    tokens = b"(" + b"|".join(re.escape(mask) for mask in MASKS) + b")"
    parts = re.split(tokens, expected)
    pattern = b"".join(MASKS.get(part, re.escape(part)) for part in parts)
    return re.compile(pattern + b"\\Z", re.DOTALL)


class Program:
    """The program under test, fed line by line while its output is read."""

    def __init__(self, argv, cwd, env):
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, cwd=cwd, env=env)
        self.output = bytearray()
        self.errors = bytearray()
        self.ended = False
        self.changed = threading.Condition()
        self.readers = [threading.Thread(target=self.collect, args=(self.process.stdout, self.output)),
                        threading.Thread(target=self.collect, args=(self.process.stderr, self.errors))]
        for reader in self.readers:
            reader.start()

    def collect(self, stream, into):
        while True:
            data = stream.read1(65536)
            with self.changed:
                if not data:
                    if into is self.output:
                        self.ended = True
                    self.changed.notify_all()
                    return
                into.extend(data)
                self.changed.notify_all()

    def write(self, data: bytes):
        try:
            self.process.stdin.write(data)
            self.process.stdin.flush()
        except (BrokenPipeError, ValueError):
            pass  # the program has left; what it printed is judged

    def wait_for(self, found, start: int) -> int:
        """Waits until found(output, start) gives an end offset; returns it,
        or -1 when the program ends or the wait times out first."""
        deadline = time.monotonic() + WAIT_SECONDS
        with self.changed:
            while True:
                end = found(bytes(self.output), start)
                if end >= 0:
                    return end
                left = deadline - time.monotonic()
                if self.ended or left <= 0:
                    return -1
                self.changed.wait(left)

    def finish(self, timeout: float):
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        self.process.wait(timeout=timeout)
        for reader in self.readers:
            reader.join()
        return bytes(self.output), bytes(self.errors), self.process.returncode


def run_paced(program: Program, lines: list) -> bytes:
    """Sends each line, and once protocol mode is on a ping after it,
    waiting for its pong; returns the output without those pongs."""
    protocol = False
    pongs = []
    for number, line in enumerate(lines, PACE_BASE):
        program.write(line)
        words = line.split()
        protocol = protocol or line.rstrip(b"\n") == b"xboard"
        if not protocol or (words and words[0] == b"quit"):
            continue
        pong = b"pong %d\n" % number
        program.write(b"ping %d\n" % number)
        if program.wait_for(lambda out, start: out.find(pong, start), 0) < 0:
            break
        pongs.append(pong)
    return pongs


def run_driven(program: Program, lines: list) -> list:
    """Sends the lines, stopping at each @wait line until a line of output
    printed since the previous wait matches it; returns the waits that
    failed."""
    failed = []
    start = 0
    for line in lines:
        if not line.startswith(b"@wait "):
            program.write(line)
            continue
        wanted = re.compile(line[len(b"@wait "):].rstrip(b"\n"), re.MULTILINE)

        def found(out, begin):
            at = begin
            while True:
                end = out.find(b"\n", at)
                if end < 0:
                    return -1
                if wanted.match(out, at, end):
                    return end + 1
                at = end + 1

        begin = start
        start = program.wait_for(found, start)
        if start < 0:
            failed.append(f"no line matching {wanted.pattern!r} came" + open_line(program.output, begin))
            break
    return failed


def open_line(output: bytearray, begin: int) -> str:
    """Names the line the output ends in when it has no newline yet, which
    a wait never sees."""
    last = bytes(output[max(begin, output.rfind(b"\n") + 1):])
    return f"; the output ends in the open line {show(last)[0]!r}" if last else ""


def show(data: bytes) -> list:
    text = data.decode("latin-1")
    lines = text.split("\n")
    return [repr(line)[1:-1] for line in lines]


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--case", required=True, help="path without extension")
    parser.add_argument("--preload", default="")
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--write-actual", default="", help="also write the actual output to this file")
    options = parser.parse_args()

    case = options.case
    with open(case + ".in", "rb") as f:
        stdin = f.read()
    with open(case + ".out", "rb") as f:
        expected = f.read()
    args = []
    if os.path.exists(case + ".args"):
        with open(case + ".args") as f:
            args = shlex.split(f.read())
    status = 0
    if os.path.exists(case + ".status"):
        with open(case + ".status") as f:
            status = int(f.read().strip())

    env = dict(os.environ)
    # Under UCI the generator is seeded as at the console, so that the
    # output can be compared; a case that tests the fresh seed sets the
    # variable to "" in NAME.env.
    env["OSTREL_REPEATABLE"] = "1"
    if options.preload:
        env["LD_PRELOAD"] = options.preload
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    if os.path.exists(case + ".env"):
        with open(case + ".env") as f:
            for line in f:
                if "=" in line:
                    key, value = line.rstrip("\n").split("=", 1)
                    env[key] = value

    argv = [os.path.abspath(options.binary)] + args
    with tempfile.TemporaryDirectory(prefix="ostrel-transcript-") as work:
        if os.path.isdir(case + ".d"):
            shutil.copytree(case + ".d", work, dirs_exist_ok=True)
        if os.path.exists(case + ".paced") or os.path.exists(case + ".driven"):
            program = Program(argv, work, env)
            lines = stdin.splitlines(keepends=True)
            if os.path.exists(case + ".paced"):
                pongs, failed = run_paced(program, lines), []
            else:
                pongs, failed = [], run_driven(program, lines)
            stdout, stderr, returncode = program.finish(options.timeout)
            for pong in pongs:
                stdout = stdout.replace(pong, b"", 1)
        else:
            failed = []
            result = subprocess.run(argv, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    cwd=work, env=env, timeout=options.timeout)
            stdout, stderr, returncode = result.stdout, result.stderr, result.returncode

    if options.write_actual:
        with open(options.write_actual, "wb") as f:
            f.write(stdout)
    ok = True
    for problem in failed:
        ok = False
        print(f"{os.path.basename(case)}: {problem}")
    if not expected_pattern(expected).match(stdout):
        ok = False
        print(f"{os.path.basename(case)}: output differs (- expected, + actual)")
        for line in difflib.unified_diff(show(expected), show(stdout), "expected", "actual", lineterm="", n=3):
            print(line)
    if returncode != status:
        ok = False
        print(f"{os.path.basename(case)}: exit status {returncode}, expected {status}")
    if stderr:
        sys.stdout.write(stderr.decode("latin-1"))
        if b"Sanitizer" in stderr or b"runtime error" in stderr:
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
