#!/usr/bin/env python3
"""Writes a transcript's expected output anew from what the program prints,
for a change of output made on purpose; review the diff before committing.

    tests/update_transcript.py BUILD_DIR NAME...

In a case that masks them, the elapsed centiseconds of every thinking line,
and the time and speed of every UCI info line, become @CS@ again. Where
the old expected output masked output that depends on timing (@N@, @MOVE@,
@THINKING@), that part of it is kept as it was. The case is run once more
against the new expected output, and a case that then fails is left as it
was.
"""
import difflib
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
THINKING = re.compile(rb"^((?:ostrel> )*\d+ -?\d+ )(\d+)( \d+ )")
TIMING_MASKS = (b"@N@", b"@MOVE@", b"@THINKING@", b"@INFO@")


def run(build, case, actual_file=""):
    command = [sys.executable, os.path.join(HERE, "run_transcript.py"), "--binary", os.path.join(build, "ostrel"),
               "--case", case, "--preload", os.path.join(build, "tests", "libostrel_fake_time.so")]
    if actual_file:
        command += ["--write-actual", actual_file]
    return subprocess.run(command, capture_output=True)


def actual_output(build, case):
    with tempfile.NamedTemporaryFile() as f:
        run(build, case, f.name)
        return open(f.name, "rb").read().split(b"\n")


UCI_INFO = re.compile(rb"^(info depth \d+ .*?) time \d+ nodes (\d+) nps \d+")


def masked(line):
    line = UCI_INFO.sub(rb"\1 time @CS@ nodes \2 nps @CS@", line)
    return THINKING.sub(rb"\1@CS@\3", line)


def main():
    build, names = os.path.abspath(sys.argv[1]), sys.argv[2:]
    for name in names:
        case = os.path.join(HERE, "transcripts", name)
        old = open(case + ".out", "rb").read()
        expected = old.split(b"\n")
        # A case on a frozen clock shows its centiseconds as they are.
        actual = actual_output(build, case)
        if b"@CS@" in old:
            actual = [masked(line) for line in actual]
        new = []
        matcher = difflib.SequenceMatcher(a=expected, b=actual, autojunk=False)
        for tag, i1, i2, j1, j2 in matcher.get_opcodes():
            chunk = expected[i1:i2]
            if tag == "equal" or any(mask in line for line in chunk for mask in TIMING_MASKS):
                new += chunk
            else:
                new += actual[j1:j2]
        open(case + ".out", "wb").write(b"\n".join(new))
        if run(build, case).returncode != 0:
            open(case + ".out", "wb").write(old)
            print(f"{name}: left as it was (the new expectation does not hold)")
        else:
            print(f"{name}: updated" if old != b"\n".join(new) else f"{name}: unchanged")


if __name__ == "__main__":
    main()
