#!/usr/bin/env python3
"""Pipes a command file into the program and compares its whole output.

A case NAME in tests/transcripts consists of
  NAME.in    the standard input
  NAME.out   the expected standard output, byte for byte
  NAME.args  optional: the command-line arguments, on one line
  NAME.d/    optional: files copied into the working directory first
  NAME.status optional: the expected exit status (default 0)
  NAME.env   optional: KEY=VALUE lines added to the environment

The program always runs in a fresh empty directory (plus NAME.d), with the
calendar time fixed by the fake_time library. In NAME.out the token @CS@
stands for the one field that depends on the clock, the elapsed
centiseconds of a thinking line; it matches any decimal number.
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

MASK = b"@CS@"


def expected_pattern(expected: bytes) -> re.Pattern:
    parts = [re.escape(part) for part in expected.split(MASK)]
    return re.compile(b"[0-9]+".join(parts) + b"\\Z", re.DOTALL)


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
    if options.preload:
        env["LD_PRELOAD"] = options.preload
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    if os.path.exists(case + ".env"):
        with open(case + ".env") as f:
            for line in f:
                if "=" in line:
                    key, value = line.rstrip("\n").split("=", 1)
                    env[key] = value

    with tempfile.TemporaryDirectory(prefix="ostrel-transcript-") as work:
        if os.path.isdir(case + ".d"):
            shutil.copytree(case + ".d", work, dirs_exist_ok=True)
        result = subprocess.run([os.path.abspath(options.binary)] + args, input=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=work,
                                env=env, timeout=options.timeout)

    ok = True
    if not expected_pattern(expected).match(result.stdout):
        ok = False
        print(f"{os.path.basename(case)}: output differs (- expected, + actual)")
        for line in difflib.unified_diff(show(expected), show(result.stdout), "expected", "actual", lineterm="", n=3):
            print(line)
    if result.returncode != status:
        ok = False
        print(f"{os.path.basename(case)}: exit status {result.returncode}, expected {status}")
    if result.stderr:
        sys.stdout.write(result.stderr.decode("latin-1"))
        if b"Sanitizer" in result.stderr or b"runtime error" in result.stderr:
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
