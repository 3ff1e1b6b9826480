#!/usr/bin/python3
"""Compares the marks `ostrel annotate` gave the moves of some games with
the marks Stockfish's judgement of the same moves gives by the same rule.

    tools/marks_vs_stockfish.py GAMES.pgn ANNOTATED.pgn [--stockfish PATH]
        [--movetime MS] [--threads N]

GAMES.pgn holds the games as they were played, ANNOTATED.pgn what
`ostrel annotate` wrote for them (the same games in the same order). The
moves are read with pychess's PGN loader (Debian's pychess, under
/usr/bin/python3), which turns them into the coordinates Stockfish reads.
Stockfish searches every position of each game for MS milliseconds
(default 200); a move's loss is what the mover stood to get by
Stockfish's choice less what it stands to get after the move, each score
held within +-1000 centipawns (a mate is 1000), nothing when the move is
Stockfish's own choice; the thresholds are Ostrel's: 60 an inaccuracy
($6), 150 a mistake ($2), 300 a blunder ($4), and a mate let slip at
least a mistake.

Prints per game and in all: the marks of each, how many blunders both
give, the blunders of each that the other does not, and the same for the
moves either marks a mistake or a blunder.
"""
import argparse
import io
import re
import subprocess
import sys

from pychess.Savers import pgn
from pychess.Utils.Move import toAN

INACCURACY, MISTAKE, BLUNDER = 60, 150, 300
CAP = 1000
MATE = 100000


def split_games(text):
    return [g for g in re.split(r"\n(?=\[Event )", text) if g.strip()]


# pychess writes castling in its own letters; UCI moves the king two squares.
CASTLING = {("O-O", 0): "e1g1", ("O-O-O", 0): "e1c1", ("O-O", 1): "e8g8", ("O-O-O", 1): "e8c8"}


def coordinate_moves(game_text):
    chessfile = pgn.load(io.StringIO(game_text))
    model = chessfile.loadToModel(chessfile.games[0])
    moves = []
    for i, move in enumerate(model.moves):
        text = toAN(model.boards[i], move)
        side = 0 if model.boards[i].color == 0 else 1
        text = CASTLING.get((text, side), text)
        moves.append(text.replace("=", "").lower())  # "a7a8=Q" is "a7a8q"
    return moves


def marks_of_annotated(game_text):
    """The NAG 6, 2 or 4 of every main-line move (0 for none)."""
    movetext = game_text[game_text.find("\n\n"):]
    movetext = re.sub(r"\{[^}]*\}", " ", movetext)
    movetext = re.sub(r";[^\n]*", " ", movetext)
    marks = []
    depth = 0
    for token in re.findall(r"\(|\)|\$\d+|[^\s()]+", movetext):
        if token == "(":
            depth += 1
        elif token == ")":
            depth -= 1
        elif depth > 0:
            continue
        elif token.startswith("$"):
            if marks and int(token[1:]) in (2, 4, 6) and marks[-1] == 0:
                marks[-1] = int(token[1:])
        elif re.fullmatch(r"\d+\.+", token) or token in ("1-0", "0-1", "1/2-1/2", "*"):
            continue
        else:
            marks.append(0)
    return marks


class Stockfish:
    def __init__(self, path, threads):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.send(f"setoption name Threads value {threads}")
        self.send("setoption name Hash value 64")
        self.send("isready")
        self.wait_for("readyok")

    def send(self, line):
        self.process.stdin.write(line + "\n")

    def wait_for(self, word):
        while True:
            line = self.process.stdout.readline()
            if not line:
                sys.exit("stockfish ended")
            if line.split()[:1] == [word]:
                return line

    def search(self, moves, movetime):
        """(score of the side to move in centipawns, mate as +-MATE less the distance; best move)"""
        self.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        self.send(f"go movetime {movetime}")
        score = 0
        while True:
            line = self.process.stdout.readline()
            words = line.split()
            if words[:1] == ["bestmove"]:
                return score, words[1]
            if "score" in words and not ("multipv" in words and words[words.index("multipv") + 1] != "1"):
                i = words.index("score")
                if words[i + 1] == "cp":
                    score = int(words[i + 2])
                elif words[i + 1] == "mate":
                    # "mate 0": the side to move is mated.
                    n = int(words[i + 2])
                    score = MATE - n if n > 0 else -MATE - n


def capped(score):
    return max(-CAP, min(CAP, score))


def mark(loss, missed_mate):
    if loss >= BLUNDER:
        return 4
    if loss >= MISTAKE or missed_mate:
        return 2
    if loss >= INACCURACY:
        return 6
    return 0


def stockfish_marks(engine, moves, movetime):
    """The mark and the loss of every move."""
    searches = [engine.search(moves[:i], movetime) for i in range(len(moves) + 1)]
    marks, losses = [], []
    for i, move in enumerate(moves):
        before, best = searches[i]
        after = -searches[i + 1][0]
        loss = 0 if best == move else max(0, capped(before) - capped(after))
        had_mate = before > MATE - 1000
        marks.append(0 if best == move else mark(loss, had_mate and not after > MATE - 1000))
        losses.append(loss)
    return marks, losses


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("games")
    parser.add_argument("annotated")
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--movetime", type=int, default=200)
    parser.add_argument("--threads", type=int, default=1)
    args = parser.parse_args()
    games = split_games(open(args.games).read())
    annotated = split_games(open(args.annotated).read())
    if len(games) != len(annotated):
        sys.exit(f"{len(games)} games against {len(annotated)} annotated")
    engine = Stockfish(args.stockfish, args.threads)
    names = {6: "inaccuracies", 2: "mistakes", 4: "blunders"}
    totals = {"moves": 0, "ours": {6: 0, 2: 0, 4: 0}, "theirs": {6: 0, 2: 0, 4: 0},
              "both4": 0, "ours4": 0, "theirs4": 0, "both24": 0, "ours24": 0, "theirs24": 0}
    for number, (game, notes) in enumerate(zip(games, annotated), 1):
        moves = coordinate_moves(game)
        ours = marks_of_annotated(notes)
        if len(ours) != len(moves):
            sys.exit(f"game {number}: {len(moves)} moves against {len(ours)} annotated")
        theirs, losses = stockfish_marks(engine, moves, args.movetime)
        totals["moves"] += len(moves)
        for a, b in zip(ours, theirs):
            if a:
                totals["ours"][a] += 1
            if b:
                totals["theirs"][b] += 1
            totals["both4"] += a == 4 and b == 4
            totals["ours4"] += a == 4 and b != 4
            totals["theirs4"] += b == 4 and a != 4
            bad_a, bad_b = a in (2, 4), b in (2, 4)
            totals["both24"] += bad_a and bad_b
            totals["ours24"] += bad_a and not bad_b
            totals["theirs24"] += bad_b and not bad_a
        print(f"game {number:2d}: {len(moves):3d} plies; ostrel " +
              " ".join(f"${k}:{sum(1 for m in ours if m == k)}" for k in (6, 2, 4)) + "; stockfish " +
              " ".join(f"${k}:{sum(1 for m in theirs if m == k)}" for k in (6, 2, 4)) +
              "; blunders both " + str(sum(1 for a, b in zip(ours, theirs) if a == 4 and b == 4)), flush=True)
        # Every move either calls a blunder, with what the other gave it.
        for ply, (a, b) in enumerate(zip(ours, theirs)):
            if a == 4 or b == 4:
                number = f"{ply // 2 + 1}{'.' if ply % 2 == 0 else '...'} {moves[ply]}"
                print(f"    {number}: ostrel {'$' + str(a) if a else '-'}, stockfish "
                      f"{'$' + str(b) if b else '-'} ({losses[ply]} cp)", flush=True)
    t = totals
    print(f"\n{len(games)} games, {t['moves']} moves")
    for k in (6, 2, 4):
        print(f"{names[k]}: ostrel {t['ours'][k]}, stockfish {t['theirs'][k]}")
    print(f"blunders: both {t['both4']}, ostrel only {t['ours4']}, stockfish only {t['theirs4']}")
    print(f"mistakes or blunders: both {t['both24']}, ostrel only {t['ours24']}, stockfish only {t['theirs24']}")


if __name__ == "__main__":
    main()
