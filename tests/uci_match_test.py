#!/usr/bin/env python3
"""The match runner (tools/uci_match.py) judges games as it says.

    tests/uci_match_test.py SOURCE_DIR BINARY

Scripted engines (tests/fixtures/fake_uci_engine.py) show each kind of
ending and fault: a mate, a threefold repetition, the ply limit, an
illegal move, a crash, a time forfeit and a line that is no UCI; with
--ponder, ponder searches that are hit, missed, answered too early or
named an illegal reply. The sequential test's ratio and the rating fit
(tools/rating_fit.py) are checked against worked cases, and a match under it stops once it has a verdict. Last
matches of Ostrel against itself, one of them pondering and one from an
opening line, must have no fault. The runner's oracle is
Fairy-Stockfish; without it the test has nothing to run against and says
so.
"""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile

ORACLE = "/usr/games/fairy-stockfish"


def match(source, engine, opponent, *extra):
    with tempfile.TemporaryDirectory(prefix="uci-match-test.") as out:
        result = subprocess.run([sys.executable, os.path.join(source, "tools", "uci_match.py"),
                                 "--engine", engine, "--opponent", opponent, "--out", out,
                                 "--oracle", ORACLE, *extra],
                                capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        raise AssertionError(f"runner failed:\n{result.stdout}\n{result.stderr}")
    return result.stdout


def expect(output, *texts):
    for text in texts:
        if text not in output:
            raise AssertionError(f"{text!r} missing from:\n{output}")


def check_sprt(source):
    """The ratio of a worked case, and verdicts on clear pair scores."""
    module_spec = importlib.util.spec_from_file_location("uci_match", os.path.join(source, "tools", "uci_match.py"))
    runner = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(runner)
    # 40 games, 10 won, 20 drawn, 10 lost: mean 0.5, variance 0.125; H0 at
    # 0 Elo, H1 at 10 (expected score 0.51439): n (s1 - s0) (2m - s0 - s1)
    # / (2 v) = 40 * 0.01439 * -0.01439 / 0.25 = -0.0331.
    llr = runner.sprt_llr({0.0: 10, 0.5: 20, 1.0: 10}, 0, 10)
    if abs(llr + 0.0331) > 0.001:
        raise AssertionError(f"llr {llr}, expected -0.0331")
    for first, second, verdict in ((1.0, 0.5, "H1 accepted"), (0.0, 0.5, "H0 accepted")):
        test = runner.Sprt(0, 50, 0.05, 0.05)
        number = 1
        while test.verdict is None and number < 400:
            test.add(number, first)
            test.add(number + 1, second)
            number += 2
        if test.verdict != verdict:
            raise AssertionError(f"pairs of {first} and {second}: {test.summary()}")


def check_rating_fit(source):
    """An even score sits at the opponent's rating, and two matches pull the
    fit between them, nearer the one it did better against."""
    tool = os.path.join(source, "tools", "rating_fit.py")
    for matches, expected in ((["2000:10/20/10"], "2000 ("), (["2200:30/13/57", "2400:17/10/73"], "2134 (2079 to 2188)"),
                              (["2200:40/0/0"], "no finite best")):
        output = subprocess.run([sys.executable, tool, *matches], capture_output=True, text=True).stdout
        if expected not in output:
            raise AssertionError(f"{matches}: {output!r}, expected {expected!r}")
    if subprocess.run([sys.executable, tool, "2200:30-13-57"], capture_output=True).returncode == 0:
        raise AssertionError("a malformed match was taken")


def main():
    source, binary = sys.argv[1], sys.argv[2]
    check_sprt(source)
    check_rating_fit(source)
    if not os.access(ORACLE, os.X_OK):
        print(f"skipped: no {ORACLE} (apt-get install fairy-stockfish)")
        return 0
    fake = f"{sys.executable} {os.path.join(source, 'tests', 'fixtures', 'fake_uci_engine.py')}"
    fools_mate = "f2f3 e7e5 g2g4 d8h4"
    shuffle = "g1f3 g8f6 f3g1 f6g8"

    out = match(source, f"{fake} script {fools_mate}", f"{fake} script {fools_mate}", "--games", "2")
    expect(out, "game  1: engine white 0-1     L  4 plies, checkmate",
           "game  2: engine black 0-1     W  4 plies, checkmate", "engine: wins 1, draws 0, losses 1")

    # Every pair is one win and one loss, so the test accepts H0 after the
    # second pair (the first has no spread to judge by) and, one game at a
    # time, plays none of the other four.
    out = match(source, f"{fake} script {fools_mate}", f"{fake} script {fools_mate}", "--games", "8",
                "--sprt", "0", "50", "--sprt-min-pairs", "2")
    expect(out, "game  2: engine black 0-1     W  4 plies, checkmate", ": H0 accepted")
    if "game  5:" in out:
        raise AssertionError(f"games played after the verdict:\n{out}")

    out = match(source, f"{fake} script {shuffle}", f"{fake} chatty {shuffle}", "--games", "1")
    expect(out, "8 plies, threefold repetition", "[opponent: protocol error]",
           "engine: illegal moves 0, time forfeits 0, crashes 0, protocol errors 0",
           "opponent: illegal moves 0, time forfeits 0, crashes 0, protocol errors 1")

    out = match(source, f"{fake} script {shuffle}", f"{fake} script {shuffle}", "--max-plies", "5")
    expect(out, "5 plies, adjudicated at 5 plies", "engine: wins 0, draws 2, losses 0")

    out = match(source, f"{fake} illegal", f"{fake} script {shuffle}", "--games", "1")
    expect(out, "engine played the illegal move a1a1", "engine: illegal moves 1,")

    out = match(source, f"{fake} script {shuffle}", f"{fake} crash", "--games", "1")
    expect(out, "engine: wins 1,", "opponent: illegal moves 0, time forfeits 0, crashes 1,")

    out = match(source, f"{fake} silent", f"{fake} script {shuffle}", "--games", "1", "--tc", "0.3+0")
    expect(out, "engine: wins 0, draws 0, losses 1", "engine: illegal moves 0, time forfeits 1,")

    # Pondering: the engine names the reply it expects. The opponent plays
    # it (every ponder search is hit: the engine's last hit ends the game
    # before its move), plays another (each is stopped and the real
    # position searched), or leaves the named reply illegal.
    hits = (f"{fake} ponder {shuffle}", f"{fake} script {shuffle}")
    out = match(source, *hits, "--games", "2", "--ponder")
    expect(out, "engine: ponder searches 7, hits 7 (100%), move time after a hit ",
           " (6 moves), after a miss - (no moves)", "opponent: does not ponder",
           "engine: illegal moves 0, time forfeits 0, crashes 0, protocol errors 0")
    out = match(source, *hits, "--games", "1")
    expect(out, "engine: wins 0, draws 1, losses 0", "engine: illegal moves 0, time forfeits 0, crashes 0, "
           "protocol errors 0\nopponent:")
    if "ponder searches" in out:
        raise AssertionError(f"pondering without --ponder:\n{out}")
    out = match(source, f"{fake} ponder g1f3 h7h6 f3g1 h7h6", f"{fake} script x g8f6 x f6g8", "--games", "1",
                "--ponder")
    expect(out, "8 plies, threefold repetition", "engine: ponder searches 4, hits 0 (0%), ",
           "after a miss ", " (3 moves)", "engine: illegal moves 0, time forfeits 0, crashes 0, protocol errors 0")
    out = match(source, f"{fake} ponder {shuffle}", f"{fake} script x b8c6 x c6b8", "--games", "1", "--ponder")
    expect(out, "8 plies, threefold repetition", "engine: ponder searches 2, hits 0 (0%)",
           "engine: illegal moves 0, time forfeits 0, crashes 0, protocol errors 1")
    out = match(source, f"{fake} eager {shuffle}", f"{fake} script {shuffle}", "--games", "1", "--ponder")
    expect(out, "8 plies, threefold repetition", "engine: ponder searches 4, hits 4 (100%)",
           "engine: illegal moves 0, time forfeits 0, crashes 0, protocol errors 1")

    out = match(source, binary, binary, "--games", "2", "--ponder", "--engine-go", "depth 3",
                "--opponent-go", "depth 2", "--max-plies", "30")
    expect(out, "engine: illegal moves 0, time forfeits 0, crashes 0, protocol errors 0",
           "opponent: illegal moves 0, time forfeits 0, crashes 0, protocol errors 0",
           "engine: ponder searches ", "opponent: ponder searches ")

    # Both games open with the line; the side to move after it mates.
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as openings:
        openings.write("# fool's mate but the last move\nf2f3 e7e5 g2g4\n")
        openings.flush()
        out = match(source, binary, binary, "--games", "2", "--engine-go", "depth 2", "--opponent-go", "depth 2",
                    "--openings", openings.name)
    expect(out, "game  1: engine white 0-1     L  4 plies, checkmate",
           "game  2: engine black 0-1     W  4 plies, checkmate")

    out = match(source, binary, binary, "--games", "2", "--engine-go", "depth 1", "--opponent-go", "depth 2",
                "--variant", "knightmate", "--max-plies", "40")
    expect(out, "engine: illegal moves 0, time forfeits 0, crashes 0, protocol errors 0",
           "opponent: illegal moves 0, time forfeits 0, crashes 0, protocol errors 0")
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
