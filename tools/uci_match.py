#!/usr/bin/env python3
"""Plays UCI engines against each other and checks every move.

    tools/uci_match.py --engine CMD --opponent CMD [--variant VARIANT]
        [--chess960] [--seed N]
        [--games N] [--jobs J] [--tc BASE+INC] [--engine-go ARGS]
        [--opponent-go ARGS] [--engine-option NAME=VALUE]...
        [--opponent-option NAME=VALUE]... [--ponder] [--oracle CMD]
        [--max-plies N] [--openings FILE] [--sprt ELO0 ELO1
        [--alpha A] [--beta B] [--sprt-min-pairs N]] [--out DIR]

The first engine (--engine) has White in the odd games and Black in the
even ones. Each game starts both engines afresh and a third process, the
oracle (Fairy-Stockfish by default, with the same UCI_Variant and
UCI_Chess960), which knows
the rules: before every move it lists the legal moves ("go perft 1") and
shows the position ("d": the FEN and the checking pieces). A move that is
not among them loses the game for its side; so does a side that runs out of
time (--tc, in seconds, for a side searched with the clock), dies, or does
not answer. A side whose --*-go ARGS are given (for example "nodes 20000")
is sent "go ARGS" instead of the clock and is only watched for hangs.

With --ponder, a side whose engine offers the Ponder option is told so
("setoption name Ponder value true") and thinks on its opponent's time, as
a GUI has it: after its "bestmove X ponder Y" it gets the position after
X and Y and "go ponder" with the clocks of that moment (or "go ponder
ARGS"), while the opponent thinks. If the opponent plays Y it is sent
"ponderhit" and its clock runs from then; otherwise "stop", its bestmove
is read and dropped, and the real position and "go" follow. Its clock does
not run while it ponders. A ponder move that is not legal, and a bestmove
before "ponderhit" or "stop", are protocol errors.

With --chess960 all three are told "setoption name UCI_Chess960 value
true", and each pair of games (1 and 2, 3 and 4, ...) starts from one of
the 960 start positions, the same for both games of the pair with the
colours swapped, drawn by its number from --seed; moves go as "position
fen FEN moves ...", castling as the king taking its own rook.

With --openings, each line of FILE (UCI moves from the start position;
blank lines and lines from "#" are skipped) opens two games in a row, one
with each colour: games 1 and 2 play the first line, 3 and 4 the second,
and so on round the file.

With --sprt ELO0 ELO1 the match is a sequential test of the hypotheses
"the first engine is ELO0 stronger" (H0) against "ELO1 stronger" (H1), on
the logistic Elo scale, with error rates --alpha and --beta (0.05 each by
default). After every completed pair of games (the same opening, colours
swapped) it updates the log-likelihood ratio of the pentanomial model of
pair scores (0, 1/4, 1/2, 3/4, 1), and stops once it passes log((1 -
beta) / alpha), H1 accepted, or falls below log(beta / (1 - alpha)), H0
accepted; --games is then the most it plays, and the verdict may be
"inconclusive". The spread of a few pairs says little, so no verdict
comes before --sprt-min-pairs pairs (8 by default). The games under way when it stops are played out and
counted; those not started are not played.

The game ends by mate or stalemate (the oracle has no legal move), by a
threefold repetition of the FEN's first four fields, by 100 plies without a
capture or pawn move (the FEN's halfmove clock), and at --max-plies as a
draw. Every line an engine sends after uciok must be UCI (id, option,
uciok, readyok, info, bestmove); a line that is not, or an "info string"
saying the engine did not understand the runner (bad position, unknown
command or option), counts as a protocol error of that engine.

Prints one line per game and then the first engine's wins, draws and
losses and, for both, illegal moves, time forfeits, crashes (a process that
died or hung) and protocol errors. DIR/game-NN.txt holds each game's moves
and DIR/game-NN.log the exchange with both engines. With --ponder it also
prints, for each side that pondered, its ponder searches, how many were
hit, and its average move time after a hit (from "ponderhit" to
"bestmove") and after a miss (from "go" to "bestmove").
"""
import argparse
import collections
import concurrent.futures
import math
import os
import queue
import random
import re
import shlex
import subprocess
import sys
import tempfile
import threading
import time

HANG_SECONDS = 60.0  # a search without a clock that takes longer has hung
STOP_SECONDS = 10.0  # a ponder search that takes longer to answer "stop" has hung
TIME_GRACE = 0.05    # seconds of overhead a clock allows per move (pipes, scheduling)
UCI_LINE = re.compile(r"^(id |option |uciok$|readyok$|info |bestmove )")
CONFUSED = re.compile(r"^info string .*(bad position|unknown command|unknown option|unknown variant|ignored)")


class EngineFailure(Exception):
    """The engine died, hung or ran out of time; kind says which."""

    def __init__(self, kind, detail):
        super().__init__(detail)
        self.kind = kind


class Engine:
    def __init__(self, command, label, log, cwd):
        self.label = label
        self.log = log
        self.protocol_errors = []
        self.handshaken = False
        self.options = set()  # the names of the options it offers, in lower case
        self.process = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, cwd=cwd, text=True, bufsize=1,
                                        errors="replace")
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, text):
        self.log.append(f"{self.label} < {text}")
        try:
            self.process.stdin.write(text + "\n")
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            raise EngineFailure("crash", f"{self.label}: cannot write to the engine")

    def _take(self, line):
        if line is None:
            raise EngineFailure("crash", f"{self.label}: the engine ended (status {self.process.poll()})")
        self.log.append(f"{self.label} > {line}")
        if self.handshaken and (not UCI_LINE.match(line) or CONFUSED.match(line)):
            self.protocol_errors.append(line)
        offered = re.match(r"^option name (.+?) type ", line)
        if offered:
            self.options.add(offered.group(1).lower())

    def read_until(self, done, timeout):
        """Reads lines until done(line); returns that line."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            try:
                line = self.lines.get(timeout=max(left, 0.0))
            except queue.Empty:
                raise EngineFailure("time", f"{self.label}: no answer within {timeout:.2f} s")
            self._take(line)
            if done(line):
                return line

    def bestmove_so_far(self):
        """Reads the lines already sent without waiting; returns the first
        bestmove among them, or None."""
        found = None
        while True:
            try:
                line = self.lines.get_nowait()
            except queue.Empty:
                return found
            self._take(line)
            if found is None and line.startswith("bestmove"):
                found = line

    def start(self, options, ponder=False):
        """The handshake; with ponder, an engine that offers the Ponder
        option is told that it will ponder. Returns whether it will."""
        self.send("uci")
        self.read_until(lambda line: line == "uciok", HANG_SECONDS)
        self.handshaken = True
        ponder = ponder and "ponder" in self.options
        if ponder and not any(name.lower() == "ponder" for name, _ in options):
            options = options + [("Ponder", "true")]
        for name, value in options:
            self.send(f"setoption name {name} value {value}")
        self.ready()
        self.send("ucinewgame")
        self.ready()
        return ponder

    def ready(self):
        self.send("isready")
        self.read_until(lambda line: line == "readyok", HANG_SECONDS)

    def stop(self):
        try:
            self.send("quit")
        except EngineFailure:
            pass
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


# The knights' two squares among the five still free, by the start
# position's number / 96.
KNIGHT_PAIRS = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]


def chess960_start_fen(number):
    """The FEN of Chess960 start position number (0 to 959, 518 the normal
    start), its castling rights as Shredder-FEN writes them."""
    rank = [None] * 8
    rank[2 * (number % 4) + 1] = "B"
    rank[2 * ((number // 4) % 4)] = "B"
    free = lambda: [f for f in range(8) if rank[f] is None]
    rank[free()[(number // 16) % 6]] = "Q"
    first, second = KNIGHT_PAIRS[number // 96]
    squares = free()
    rank[squares[first]] = rank[squares[second]] = "N"
    for f, piece in zip(free(), "RKR"):
        rank[f] = piece
    white = "".join(rank)
    rights = "".join(chr(ord("A") + f) for f in range(7, -1, -1) if rank[f] == "R")
    return f"{white.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{white} w {rights}{rights.lower()} - 0 1"


def position_command(moves, fen=None):
    return ("position fen " + fen if fen else "position startpos") + (" moves " + " ".join(moves) if moves else "")


def oracle_state(oracle, moves, fen=None):
    """The legal moves, the FEN and whether the side to move is in check,
    after the moves from the start position (or from fen)."""
    oracle.send(position_command(moves, fen))
    oracle.send("d")
    oracle.send("go perft 1")
    fen, checkers, legal = "", "", set()
    seen = []
    oracle.read_until(lambda line: seen.append(line) or line.startswith("Nodes searched"), HANG_SECONDS)
    for line in seen:
        if line.startswith("Fen: "):
            fen = line[5:]
        elif line.startswith("Checkers:"):
            checkers = line[9:].strip()
        else:
            found = re.match(r"^([a-z][0-9]+[a-z][0-9]+[a-z]?): [0-9]+$", line)
            if found:
                legal.add(found.group(1))
    return legal, fen, bool(checkers)


class Side:
    def __init__(self, engine, go_args, base):
        self.engine = engine
        self.go_args = go_args
        self.clock = base
        self.ponders = False    # it thinks on the opponent's time
        self.expected = None    # the reply its last bestmove named
        self.pondered = None    # the reply its running ponder search expects
        self.early = None       # a bestmove it sent before ponderhit or stop
        self.hit_at = None      # when ponderhit was sent: its move is being searched
        self.missed = False     # its coming search follows a ponder search that missed
        self.stats = {"ponders": 0, "hits": 0, "hit_times": [], "miss_times": []}

    def go_words(self, white, black, increment):
        if self.go_args:
            return self.go_args
        ms = lambda s: max(int(s * 1000), 0)
        return (f"wtime {ms(white.clock)} btime {ms(black.clock)} "
                f"winc {ms(increment)} binc {ms(increment)}")

    def start_ponder(self, moves, reply, white, black, increment, fen=None):
        """Thinks on the position after moves and the expected reply."""
        self.engine.send(position_command(moves + [reply], fen))
        self.engine.send("go ponder " + self.go_words(white, black, increment))
        self.pondered = reply
        self.stats["ponders"] += 1

    def end_ponder(self, move):
        """The opponent played move: the running ponder search goes on as
        this side's search, or is stopped and its bestmove dropped."""
        self.early = self.engine.bestmove_so_far()
        if self.early:
            self.engine.protocol_errors.append(f"(before ponderhit or stop) {self.early}")
        if move == self.pondered:
            self.engine.send("ponderhit")
            self.hit_at = time.monotonic()
            self.stats["hits"] += 1
        else:
            self.engine.send("stop")
            if not self.early:
                self.engine.read_until(lambda text: text.startswith("bestmove"), STOP_SECONDS)
            self.early = None
            self.missed = True
        self.pondered = None


def parse_options(items):
    options = []
    for item in items:
        name, _, value = item.partition("=")
        options.append((name, value))
    return options


def play_game(number, args):
    """Plays one game; returns (result, reason, faults) with faults a dict
    {'engine': [...], 'opponent': [...]} of fault names, and the log."""
    log = []
    if args.stop_event is not None and args.stop_event.is_set():
        return None
    base, _, increment = args.tc.partition("+")
    base, increment = float(base), float(increment or 0)
    engine_white = number % 2 == 1
    variant = [("UCI_Variant", args.variant)] if args.variant != "chess" else []
    start_fen = None
    if args.chess960:
        variant.append(("UCI_Chess960", "true"))
        start_fen = chess960_start_fen(random.Random(args.seed * 1000 + (number + 1) // 2).randrange(960))
    roles = {}
    faults = {"engine": [], "opponent": []}
    moves = list(args.opening_lines[(number - 1) // 2 % len(args.opening_lines)]) if args.opening_lines else []
    result, reason = "*", ""
    started = []
    try:
        for role, command, go_args, options in (
                ("engine", args.engine, args.engine_go, parse_options(args.engine_option)),
                ("opponent", args.opponent, args.opponent_go, parse_options(args.opponent_option))):
            engine = Engine(command, role, log, args.cwd)
            started.append(engine)
            roles[role] = Side(engine, go_args, base)
            try:
                roles[role].ponders = engine.start(variant + options, args.ponder)
            except EngineFailure as failure:
                faults[role].append("crash")
                raise failure
        oracle = Engine(args.oracle, "oracle", log, args.cwd)
        started.append(oracle)
        oracle.start(variant)

        seen = collections.Counter()
        while True:
            legal, fen, in_check = oracle_state(oracle, moves, start_fen)
            white_to_move = len(moves) % 2 == 0
            if not legal:
                if in_check:
                    result, reason = ("0-1" if white_to_move else "1-0"), "checkmate"
                else:
                    result, reason = "1/2-1/2", "stalemate"
                break
            fields = fen.split()
            seen[" ".join(fields[:4])] += 1
            if seen[" ".join(fields[:4])] >= 3:
                result, reason = "1/2-1/2", "threefold repetition"
                break
            if len(fields) > 4 and fields[4].isdigit() and int(fields[4]) >= 100:
                result, reason = "1/2-1/2", "fifty moves"
                break
            if len(moves) >= args.max_plies:
                result, reason = "1/2-1/2", f"adjudicated at {args.max_plies} plies"
                break

            role = "engine" if white_to_move == engine_white else "opponent"
            other_role = "opponent" if role == "engine" else "engine"
            side, other = roles[role], roles[other_role]
            white, black = (roles["engine"], roles["opponent"]) if engine_white else (roles["opponent"], roles["engine"])
            if other.expected is not None:
                reply, other.expected = other.expected, None
                if reply in legal:
                    try:
                        other.start_ponder(moves, reply, white, black, increment, start_fen)
                    except EngineFailure as failure:
                        faults[other_role].append("crash")
                        result = "1-0" if white_to_move else "0-1"
                        reason = str(failure)
                        break
                else:
                    other.engine.protocol_errors.append(f"(ponder move not legal) {reply}")
            begin = time.monotonic()
            if side.hit_at is not None:
                # The ponder search that was hit is this move's search.
                begin = side.hit_at
            else:
                side.engine.send(position_command(moves, start_fen))
                side.engine.send("go " + side.go_words(white, black, increment))
            timeout = HANG_SECONDS if side.go_args else side.clock + TIME_GRACE - (time.monotonic() - begin)
            try:
                if side.early:
                    line = side.early
                else:
                    line = side.engine.read_until(lambda text: text.startswith("bestmove"), timeout)
            except EngineFailure as failure:
                kind = "hang" if failure.kind == "time" and side.go_args else failure.kind
                faults[role].append({"time": "time forfeit", "crash": "crash", "hang": "crash"}[kind])
                result = "0-1" if white_to_move else "1-0"
                reason = str(failure)
                break
            spent = time.monotonic() - begin
            if side.hit_at is not None:
                side.stats["hit_times"].append(spent)
            elif side.missed:
                side.stats["miss_times"].append(spent)
            side.hit_at, side.missed, side.early = None, False, None
            if not side.go_args:
                side.clock += increment - spent
            words = line.split()
            move = words[1] if len(words) > 1 else ""
            if move not in legal:
                faults[role].append("illegal move")
                result = "0-1" if white_to_move else "1-0"
                reason = f"{role} played the illegal move {move or '(none)'}"
                break
            moves.append(move)
            if side.ponders and len(words) >= 4 and words[2] == "ponder":
                side.expected = words[3]
            if other.pondered is not None:
                try:
                    other.end_ponder(move)
                except EngineFailure as failure:
                    faults[other_role].append("crash")
                    result = "1-0" if white_to_move else "0-1"
                    reason = str(failure)
                    break
    except EngineFailure as failure:
        if not faults["engine"] and not faults["opponent"]:
            reason = f"oracle failed: {failure}"
        else:
            reason = str(failure)
    finally:
        for engine in started:
            engine.stop()
    for role in ("engine", "opponent"):
        if role in roles and roles[role].engine.protocol_errors:
            faults[role].append("protocol error")
    with open(os.path.join(args.out, f"game-{number:02d}.txt"), "w") as f:
        if start_fen:
            f.write(f"[FEN \"{start_fen}\"]\n")
        f.write(f"[White \"{'engine' if engine_white else 'opponent'}\"]\n[Result \"{result}\"]\n"
                f"[Termination \"{reason}\"]\n{' '.join(moves)}\n")
        for role in ("engine", "opponent"):
            if role in roles:
                for line in roles[role].engine.protocol_errors:
                    f.write(f"protocol error of {role}: {line}\n")
    with open(os.path.join(args.out, f"game-{number:02d}.log"), "w") as f:
        f.write("\n".join(log) + "\n")
    stats = {role: roles[role].stats for role in roles if roles[role].ponders}
    return result, reason, faults, len(moves), engine_white, stats


def read_openings(path):
    """The opening lines of the file: lists of UCI moves."""
    lines = []
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if line:
                lines.append(line)
    if not lines:
        sys.exit(f"{path}: no opening lines")
    return lines


def expected_score(elo):
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def sprt_llr(counts, elo0, elo1):
    """The log-likelihood ratio of H1 against H0 for outcome counts: a
    dict of score (of one game, or the mean of a pair) to how often it
    occurred. Mean and variance are taken from the outcomes seen, each
    outcome given a count of at least 1e-3 so that a single kind of
    outcome still has a spread; the ratio is the normal approximation of
    the generalised test on the mean score."""
    outcomes = {score: max(count, 1e-3) for score, count in counts.items()}
    n = sum(outcomes.values())
    if n < 2:
        return 0.0
    mean = sum(score * count for score, count in outcomes.items()) / n
    variance = sum(count * (score - mean) ** 2 for score, count in outcomes.items()) / n
    if variance <= 0:
        return 0.0
    s0, s1 = expected_score(elo0), expected_score(elo1)
    return n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * variance)


class Sprt:
    """The sequential test over game pairs (see the module's text)."""

    PAIR_SCORES = (0.0, 0.25, 0.5, 0.75, 1.0)

    def __init__(self, elo0, elo1, alpha, beta, min_pairs=1):
        self.elo0, self.elo1 = elo0, elo1
        self.min_pairs = min_pairs
        self.lower = math.log(beta / (1 - alpha))
        self.upper = math.log((1 - beta) / alpha)
        self.pairs = {score: 0 for score in self.PAIR_SCORES}
        self.waiting = {}   # pair index: the score of the game already in
        self.llr = 0.0
        self.verdict = None

    def add(self, number, score):
        """Adds game number's score for the first engine (1, 0.5, 0, or
        None for an unfinished game, which voids its pair); returns the
        verdict once the test has one."""
        pair = (number - 1) // 2
        if pair not in self.waiting:
            self.waiting[pair] = score
            return self.verdict
        first = self.waiting.pop(pair)
        if first is None or score is None or self.verdict:
            return self.verdict
        self.pairs[(first + score) / 2] += 1
        self.llr = sprt_llr(self.pairs, self.elo0, self.elo1)
        if sum(self.pairs.values()) < self.min_pairs:
            return self.verdict
        if self.llr >= self.upper:
            self.verdict = "H1 accepted"
        elif self.llr <= self.lower:
            self.verdict = "H0 accepted"
        return self.verdict

    def summary(self):
        pairs = " ".join(str(self.pairs[score]) for score in self.PAIR_SCORES)
        return (f"sprt: elo0 {self.elo0:g} elo1 {self.elo1:g}, llr {self.llr:.2f} "
                f"({self.lower:.2f}, {self.upper:.2f}), pairs [{pairs}]: {self.verdict or 'inconclusive'}")


def elo_with_error(wins, draws, losses):
    """The Elo difference of the score and its 95% error, from the spread
    of the game scores (draws counted)."""
    n = wins + draws + losses
    if n == 0:
        return "-"
    score = (wins + draws / 2) / n
    clamp = lambda x: min(max(x, 1e-3), 1 - 1e-3)
    elo = lambda x: -400 * math.log10(1 / clamp(x) - 1)
    deviation = math.sqrt(max((wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / n, 0) / n)
    low, high = elo(score - 1.96 * deviation), elo(score + 1.96 * deviation)
    return f"{100 * score:.1f}%, elo {elo(score):+.0f} +/- {(high - low) / 2:.0f}"


def score_of(result, engine_white):
    if result == "1/2-1/2":
        return "D"
    if result == "*":
        return "-"
    return "W" if (result == "1-0") == engine_white else "L"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engine", required=True)
    parser.add_argument("--opponent", required=True)
    parser.add_argument("--variant", default="chess")
    parser.add_argument("--chess960", action="store_true", help="Chess960 games from numbered start positions")
    parser.add_argument("--seed", type=int, default=1, help="draws the Chess960 start positions")
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--tc", default="10+0.1", help="seconds base+increment for a side on the clock")
    parser.add_argument("--engine-go", default="")
    parser.add_argument("--opponent-go", default="")
    parser.add_argument("--engine-option", action="append", default=[])
    parser.add_argument("--opponent-option", action="append", default=[])
    parser.add_argument("--ponder", action="store_true",
                        help="a side whose engine offers the Ponder option thinks on its opponent's time")
    parser.add_argument("--oracle", default="/usr/games/fairy-stockfish")
    parser.add_argument("--max-plies", type=int, default=400)
    parser.add_argument("--openings", default="", help="a file of opening lines, UCI moves from the start")
    parser.add_argument("--sprt", nargs=2, type=float, metavar=("ELO0", "ELO1"),
                        help="stop once the sequential test accepts H0 (ELO0) or H1 (ELO1)")
    parser.add_argument("--alpha", type=float, default=0.05)
    parser.add_argument("--beta", type=float, default=0.05)
    parser.add_argument("--sprt-min-pairs", type=int, default=8)
    parser.add_argument("--out", default="")
    parser.add_argument("--cwd", default=os.getcwd(), help="working folder of the engines")
    args = parser.parse_args()
    args.out = args.out or tempfile.mkdtemp(prefix="uci-match.")
    os.makedirs(args.out, exist_ok=True)

    print(f"match: {args.games} games, {args.engine} vs {args.opponent}, variant {args.variant}"
          f"{' (Chess960)' if args.chess960 else ''}, "
          f"engine {('go ' + args.engine_go) if args.engine_go else 'tc ' + args.tc}, "
          f"opponent {('go ' + args.opponent_go) if args.opponent_go else 'tc ' + args.tc}, "
          f"{args.jobs} at a time{', pondering' if args.ponder else ''}", flush=True)
    print(f"games in {args.out}", flush=True)
    args.opening_lines = read_openings(args.openings) if args.openings else []
    sprt = Sprt(args.sprt[0], args.sprt[1], args.alpha, args.beta, args.sprt_min_pairs) if args.sprt else None
    args.stop_event = threading.Event() if sprt else None
    played = {}
    judging = threading.Lock()

    def run(number):
        # Judged as each game ends, so that no game starts after a verdict.
        game = play_game(number, args)
        if game is None:
            return
        with judging:
            played[number] = game
            if sprt:
                score = {"W": 1.0, "D": 0.5, "L": 0.0}.get(score_of(game[0], game[4]))
                if sprt.add(number, score):
                    args.stop_event.set()

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(args.jobs, 1)) as pool:
        for future in [pool.submit(run, n) for n in range(1, args.games + 1)]:
            future.result()
    games = [played[n] for n in sorted(played)]

    totals = collections.Counter()
    faults_of = {"engine": collections.Counter(), "opponent": collections.Counter()}
    pondering = {}
    for number, (result, reason, faults, plies, engine_white, stats) in zip(sorted(played), games):
        for role, counts in stats.items():
            total = pondering.setdefault(role, {"ponders": 0, "hits": 0, "hit_times": [], "miss_times": []})
            for key in total:
                total[key] += counts[key]
        score = score_of(result, engine_white)
        totals[score] += 1
        flags = [f"{role}: {fault}" for role in ("engine", "opponent") for fault in faults[role]]
        for role in ("engine", "opponent"):
            faults_of[role].update(faults[role])
        print(f"game {number:2d}: engine {'white' if engine_white else 'black'} {result:7s} {score}  "
              f"{plies} plies, {reason}" + (f"  [{', '.join(flags)}]" if flags else ""))
    print(f"engine: wins {totals['W']}, draws {totals['D']}, losses {totals['L']}, unfinished {totals['-']}")
    print(f"engine: score {elo_with_error(totals['W'], totals['D'], totals['L'])}")
    if sprt:
        print(sprt.summary())
    for role in ("engine", "opponent"):
        c = faults_of[role]
        print(f"{role}: illegal moves {c['illegal move']}, time forfeits {c['time forfeit']}, "
              f"crashes {c['crash']}, protocol errors {c['protocol error']}")
    average = lambda times: f"{sum(times) / len(times):.2f} s ({len(times)} moves)" if times else "- (no moves)"
    for role in ("engine", "opponent"):
        if args.ponder and role in pondering:
            p = pondering[role]
            rate = f"{100.0 * p['hits'] / p['ponders']:.0f}%" if p["ponders"] else "-"
            print(f"{role}: ponder searches {p['ponders']}, hits {p['hits']} ({rate}), "
                  f"move time after a hit {average(p['hit_times'])}, after a miss {average(p['miss_times'])}")
        elif args.ponder:
            print(f"{role}: does not ponder")
    return 0


if __name__ == "__main__":
    sys.exit(main())
