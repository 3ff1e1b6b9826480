#!/usr/bin/env python3
"""Replays the variations of XBoard debug logs and UCI logs and reports illegal moves.

    tools/check_variations.py LOG... [--variant normal|knightmate]
        [--engine LABEL] [--oracle CMD] [--quiet]

An XBoard debug log (`xboard -debug`, lines like `123 >first : e2e4` to an
engine and `130 <first : 7 58 20 1454586 e4f5 c8f5` from it) is read per
engine (first, second): the position each engine is in follows what it was
sent (new, variant, setboard, white, black, moves, usermove, undo, remove)
and the moves it played (`move ...`); edit leaves the position unknown
until the next new or setboard. After an engine's move, a line that does
not play from the game's position is replayed from the position a ponder
search is in: the move and a reply of the opponent, the one the engine's
last variation expects (the second move of its last line) first; the
engine names no ponder move, and a search stopped inside an iteration may
ponder on its newer line. Every thinking line (depth, score, time,
nodes, variation) is replayed from the position it was printed in.

A UCI log is any log with `position startpos|fen ... [moves ...]` and
`info ... pv ...` lines, bare or after a label ending in `<`, `>` or `:`
(tools/uci_match.py's game logs, polyglot's log, a plain transcript):
each `pv` is replayed from the last position sent under the same label.
`setoption name UCI_Variant value knightmate` and XBoard's `variant
knightmate` set the variant; --variant gives it when the log does not.

Fairy-Stockfish, with the same variant, is the oracle: it lists the legal
moves of each position (`position fen ... moves ...`, `go perft 1`).
Each variation is checked up to its first illegal move, which is printed
with the file, the line number, the line and the position's FEN.

The summary gives the lines checked, the moves checked, the lines with an
illegal move, and the mate scores shown: on xboard thinking lines
|score| >= 100000 is a mate in the protocol's convention; scores from
29000 to 99999 are counted apart (mates given as plain centipawns); on
UCI lines `score mate N`; and per engine the lines whose variation is
shorter than min(depth, 4) plies. The exit status is 1 when an illegal move was
found, 2 when a log could not be read.
"""
import argparse
import collections
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_match  # noqa: E402  (the oracle's driver)

XBOARD_LINE = re.compile(r"^\s*\d+\s+([<>])(first |second|\w+)\s*: ?(.*)$")
THINKING = re.compile(r"^\s*(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s*(.*)$")
UCI_LINE = re.compile(r"^(?:(\S.{0,60}?[:<>])\s+)?((?:position (?:startpos|fen)\b|info \S|setoption name UCI_Variant "
                      r"value |ucinewgame$).*)$")
COORD = re.compile(r"^[a-h][1-8][a-h][1-8][qrbnmk]?$")
MATE_CP = 29000          # |centipawns| from here on are mates given as centipawns
XBOARD_MATE = 100000     # the protocol's mate scores
SHORT_PLIES = 4          # a variation shorter than min(depth, this) is counted as short


def normal_move(text):
    """e7e8=Q and e7e8Q as e7e8q."""
    return re.sub(r"=?([QRBNMqrbnm])$", lambda m: m.group(1).lower(), text)


class Oracle:
    def __init__(self, command):
        self.log = []
        self.engine = uci_match.Engine(command, "oracle", self.log, os.getcwd())
        self.engine.start([])
        self.variant = "normal"
        self.cache = {}

    def state(self, variant, fen, moves):
        """(legal moves, FEN) after moves from fen (None: the start)."""
        key = (variant, fen, tuple(moves))
        if key not in self.cache:
            if variant != self.variant:
                self.engine.send(f"setoption name UCI_Variant value {'chess' if variant == 'normal' else variant}")
                self.engine.ready()
                self.variant = variant
            legal, fen_after, _ = uci_match.oracle_state(self.engine, list(moves), fen)
            self.cache[key] = (legal, fen_after)
            if len(self.log) > 1000:
                del self.log[:]
        return self.cache[key]


class Position:
    """What one engine of the log is in: variant, FEN (None: start), moves;
    fen False when unknown."""

    def __init__(self, variant):
        self.variant = variant
        self.fen = None
        self.moves = []


class Checker:
    def __init__(self, oracle, default_variant, quiet):
        self.oracle = oracle
        self.default_variant = default_variant
        self.quiet = quiet
        self.only = ""
        self.counts = collections.Counter()
        self.per_label = collections.defaultdict(collections.Counter)

    def legal(self, position, moves=()):
        return self.oracle.state(position.variant, position.fen, position.moves + list(moves))

    def replay(self, position, pv, where, text, label, depth=0):
        """Checks the moves of one variation; True when all are legal. A
        variation shorter than min(depth, SHORT_PLIES) plies is counted as
        short."""
        if self.only and label != self.only:
            return True
        self.counts["lines"] += 1
        self.per_label[label]["lines"] += 1
        if len(pv) < min(depth, SHORT_PLIES):
            self.counts["short"] += 1
            self.per_label[label]["short"] += 1
        if position.fen is False:
            self.counts["lines skipped (position unknown)"] += 1
            return True
        played = []
        for index, token in enumerate(pv):
            move = normal_move(token)
            legal, fen = self.legal(position, played)
            self.counts["moves"] += 1
            if move not in legal:
                self.counts["illegal"] += 1
                self.per_label[label]["illegal"] += 1
                if not self.quiet:
                    print(f"{where}: illegal move {token!r} (move {index + 1} of the variation) in {fen} "
                          f"[{position.variant}]\n    {text.strip()}")
                return False
            played.append(move)
        return True

    def plays_from(self, position, pv):
        """Whether every move of the variation is legal from the position;
        counts and prints nothing."""
        if position.fen is False:
            return False
        played = []
        for token in pv:
            move = normal_move(token)
            if move not in self.legal(position, played)[0]:
                return False
            played.append(move)
        return True

    def apply(self, position, move):
        """Plays a move sent to or by an engine; an illegal one is not played
        (the engine refuses it)."""
        if position.fen is False:
            return
        move = normal_move(move)
        legal, _ = self.legal(position)
        if move in legal:
            position.moves.append(move)

    def flatten(self, position, side):
        """white/black: the position as it stands with that side to move."""
        if position.fen is False:
            return
        _, fen = self.legal(position)
        fields = fen.split()
        fields[1] = side
        fields[3] = "-"
        position.fen, position.moves = " ".join(fields), []

    def mate_score(self, score, label):
        key = None
        if abs(score) >= XBOARD_MATE:
            key = "mate scores (|score| >= 100000)"
        elif abs(score) >= MATE_CP:
            key = f"mate scores as centipawns ({MATE_CP}..99999)"
        if key and (not self.only or label == self.only):
            self.counts[key] += 1
            self.per_label[label][key] += 1

    def xboard_log(self, path, lines):
        positions = {}
        # A pondering engine searches, after its move, the position its
        # variation expects: the move and its second move (the reply) played.
        # Its lines then play from there (until its next move; lines of a
        # ponder search that was missed can still come after the opponent's
        # move). last_line: the engine's last variation.
        ponder = {}
        last_line = {}
        for number, raw in enumerate(lines, 1):
            found = XBOARD_LINE.match(raw)
            if not found:
                continue
            direction, label, text = found.group(1), found.group(2).strip(), found.group(3).rstrip()
            if label not in positions or text == "xboard" and direction == ">":
                positions[label] = Position(self.default_variant)
                ponder.pop(label, None)
            position = positions[label]
            words = text.split()
            where = f"{path}:{number}"
            if direction == ">":
                if not words:
                    continue
                command = words[0]
                if command == "new":
                    positions[label] = Position("normal")
                elif command == "variant" and len(words) > 1:
                    positions[label] = Position(words[1])
                elif command == "setboard":
                    position.fen, position.moves = " ".join(words[1:]), []
                    legal_fen = self.legal(position)[1] if position.fen else ""
                    if not legal_fen:
                        position.fen = False
                elif command == "edit":
                    position.fen, position.moves = False, []
                elif command in ("white", "black"):
                    self.flatten(position, command[0])
                elif command == "usermove" and len(words) > 1:
                    self.apply(position, words[1])
                elif command == "undo":
                    if position.fen is not False and position.moves:
                        position.moves.pop()
                elif command == "remove":
                    if position.fen is not False and len(position.moves) >= 2:
                        del position.moves[-2:]
                elif len(words) == 1 and COORD.match(normal_move(command)):
                    self.apply(position, command)
                continue
            if words and words[0] == "move" and len(words) > 1:
                self.apply(position, words[1])
                ponder.pop(label, None)
                if position.fen is not False:
                    # The reply of the last variation first, then every other.
                    expected = last_line.get(label, [])
                    replies = sorted(self.legal(position)[0])
                    if len(expected) >= 2 and normal_move(expected[0]) == normal_move(words[1]):
                        first = normal_move(expected[1])
                        replies = ([first] if first in replies else []) + [r for r in replies if r != first]
                    ponder[label] = []
                    for reply in replies:
                        pondered = Position(position.variant)
                        pondered.fen, pondered.moves = position.fen, position.moves + [reply]
                        ponder[label].append(pondered)
                continue
            thinking = THINKING.match(text)
            if thinking:
                self.mate_score(int(thinking.group(2)), label)
                pv = thinking.group(5).split()
                last_line[label] = pv
                start = position
                if label in ponder and not self.plays_from(position, pv):
                    for pondered in ponder[label]:
                        if self.plays_from(pondered, pv):
                            start = pondered
                            self.counts["ponder lines"] += 1
                            self.per_label[label]["ponder lines"] += 1
                            break
                self.replay(start, pv, where, raw, label, int(thinking.group(1)))

    def uci_log(self, path, lines):
        positions = {}
        variants = collections.defaultdict(lambda: self.default_variant)
        for number, raw in enumerate(lines, 1):
            found = UCI_LINE.match(raw.rstrip())
            if not found:
                continue
            label = re.sub(r"[\d.:<>\s]|->|Adapter|GUI", "", found.group(1) or "")
            text = found.group(2)
            words = text.split()
            if words[0] == "setoption":
                value = words[-1].lower()
                variants[label] = "normal" if value == "chess" else value
                positions.pop(label, None)
            elif words[0] == "position":
                position = Position(variants[label])
                rest = words[2:]
                if words[1] == "fen":
                    end = rest.index("moves") if "moves" in rest else len(rest)
                    position.fen = " ".join(rest[:end])
                    rest = rest[end:]
                if rest and rest[0] == "moves":
                    for move in rest[1:]:
                        legal, _ = self.legal(position)
                        if move not in legal:
                            position.fen = False
                            break
                        position.moves.append(move)
                positions[label] = position
            elif words[0] == "info":
                if "score" in words:
                    i = words.index("score")
                    if i + 2 < len(words) and words[i + 1] == "mate":
                        self.counts["mate scores (UCI score mate)"] += 1
                        self.per_label[label or "engine"]["mate scores (UCI score mate)"] += 1
                    elif i + 2 < len(words) and words[i + 1] == "cp" and re.match(r"^-?\d+$", words[i + 2]):
                        self.mate_score(int(words[i + 2]), label or "engine")
                if "pv" in words and label in positions:
                    pv = words[words.index("pv") + 1:]
                    depth = int(words[2]) if words[1] == "depth" and words[2].isdigit() else 0
                    self.replay(positions[label], pv, f"{path}:{number}", raw, label or "engine", depth)

    def check(self, path):
        with open(path, errors="replace") as f:
            lines = f.read().splitlines()
        if any(XBOARD_LINE.match(line) for line in lines[:2000]):
            self.xboard_log(path, lines)
        else:
            self.uci_log(path, lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("logs", nargs="+")
    parser.add_argument("--variant", choices=["normal", "knightmate"], default="normal",
                        help="the variant when the log does not say")
    parser.add_argument("--engine", default="", help="check only this label (first, second, engine, ...)")
    parser.add_argument("--oracle", default="/usr/games/fairy-stockfish")
    parser.add_argument("--quiet", action="store_true", help="only the summary")
    args = parser.parse_args()
    if not os.access(args.oracle.split()[0], os.X_OK):
        sys.exit(f"check_variations: no oracle at {args.oracle} (apt-get install fairy-stockfish)")
    oracle = Oracle(args.oracle)
    checker = Checker(oracle, args.variant, args.quiet)
    checker.only = args.engine
    status = 0
    for path in args.logs:
        try:
            checker.check(path)
        except OSError as error:
            print(f"check_variations: {error}", file=sys.stderr)
            status = 2
    oracle.engine.stop()
    c = checker.counts
    print(f"check_variations: {c['lines']} lines checked, {c['moves']} moves checked, "
          f"{c['illegal']} lines with an illegal move"
          + (f", {c['lines skipped (position unknown)']} skipped (position unknown)"
             if c['lines skipped (position unknown)'] else ""))
    for label, counts in sorted(checker.per_label.items()):
        mates = ", ".join(f"{key} {n}" for key, n in counts.items() if key.startswith("mate"))
        print(f"  {label}: {counts['lines']} lines, {counts['illegal']} with an illegal move, "
              f"{counts['short']} shorter than min(depth, {SHORT_PLIES}) plies"
              + (f", {counts['ponder lines']} of a ponder search" if counts['ponder lines'] else "")
              + (f"; {mates}" if mates else ""))
    for key in ("mate scores (|score| >= 100000)", f"mate scores as centipawns ({MATE_CP}..99999)",
                "mate scores (UCI score mate)"):
        print(f"  {key}: {c[key]}")
    if status:
        return status
    return 1 if c["illegal"] else 0


if __name__ == "__main__":
    sys.exit(main())
