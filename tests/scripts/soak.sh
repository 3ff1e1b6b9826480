#!/usr/bin/env bash
# Soak test: many games the computer plays against itself at low depth, in
# normal chess and Knightmate, from varied positions, and two games typed
# past the 1,024-ply limit. Each game must end with a game-over line and a
# result, exit 0 and write nothing on standard error (where the sanitizers
# report). Run as: bash soak.sh BUILD_DIR SOURCE_DIR
set -uo pipefail

build=$(cd "${1:?usage: soak.sh BUILD_DIR SOURCE_DIR}" && pwd)
program="$build/ostrel"
[ -x "$program" ] || { echo "soak: $program not built"; exit 1; }
command -v python3 >/dev/null || { echo "soak: python3 is needed"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # no book.txt here; the games are played without a book

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

failures=0
games=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the program on a command file; out and err receive its output.
run() {
  local commands=$1 out=$2 err=$3 status
  "$program" <"$commands" >"$out" 2>"$err"
  status=$?
  [ "$status" -eq 0 ] || fail "$commands: exit status $status"
  if [ -s "$err" ]; then
    fail "$commands: standard error is not empty:"
    head -n 40 "$err"
  fi
}

# The result line the game driver prints, and after a draw its second line.
# A prompt may stand before it when the game ends before any move.
check_game_over() {
  local name=$1 out=$2
  python3 - "$name" "$out" <<'EOF' || failures=$((failures + 1))
import re, sys
name, path = sys.argv[1], sys.argv[2]
lines = [re.sub(r"^(ostrel> )+", "", line) for line in open(path).read().split("\n")]
ends = [i for i, line in enumerate(lines) if line.startswith("game over: ")]
if len(ends) != 1:
    sys.exit(f"FAIL: {name}: {len(ends)} game-over lines instead of one")
i = ends[0]
result = lines[i][len("game over: "):]
if result not in ("1-0", "0-1", "1/2-1/2"):
    sys.exit(f"FAIL: {name}: no result in {lines[i]!r}")
# "game is a draw", or with its reason: "game is a draw by repetition".
if result == "1/2-1/2" and not re.fullmatch(r"game is a draw( by .+)?", lines[i + 1]):
    sys.exit(f"FAIL: {name}: a draw without 'game is a draw'")
print(f"{name}: {result} after {sum(1 for l in lines if l.startswith('move '))} computer moves")
EOF
}

# Self-played games: variant, depth, position. Most have few pieces so that
# they end soon; the kings-only games run to the driver's 1,000-ply draw.
# In Knightmate K is the royal piece that jumps and M (or N) the piece that
# steps like a king.
# clang-format off
games_table=$(cat <<'EOF'
normal     2 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -
normal     1 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -
normal     2 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -
normal     2 r3k2r/8/8/8/8/8/8/R3K2R b KQkq -
normal     2 rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6
normal     2 n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -
normal     2 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -
normal     2 8/P7/8/8/8/8/p7/K6k w - -
normal     2 4k3/8/8/8/8/8/8/3QK3 w - -
normal     2 4k3/8/8/8/8/8/8/R3K3 w Q -
normal     1 7k/5Q2/6K1/8/8/8/8/8 w - -
normal     1 7k/5Q2/6K1/8/8/8/8/8 b - -
normal     1 7k/6Q1/6K1/8/8/8/8/8 b - -
normal     2 k7/8/8/8/8/8/8/7K w - -
normal     2 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -
knightmate 2 rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq -
knightmate 1 rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR b KQkq -
knightmate 2 4k3/8/8/8/8/8/8/R3K3 w - -
knightmate 2 4k3/8/8/8/8/8/8/Q3K3 b - -
knightmate 2 4k3/1P6/8/8/8/8/6p1/4K3 w - -
knightmate 2 r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -
knightmate 2 4k3/8/3M4/8/8/3m4/8/4K3 w - -
knightmate 2 4k3/8/8/8/8/8/8/4K3 b - -
EOF
)
# clang-format on

while read -r variant depth fen; do
  [ -n "$variant" ] || continue
  games=$((games + 1))
  name="game$games ($variant, sd $depth, $fen)"
  printf 'variant %s\nsd %s\nsetboard %s\nboth\n' "$variant" "$depth" "$fen" >"game$games.in"
  run "game$games.in" "game$games.out" "game$games.err"
  check_game_over "$name" "game$games.out"
done <<<"$games_table"

# Games typed past the ply limit: after `force`, pieces shuffle back and
# forth. Every move up to ply 1,024 is played, every later one refused;
# then a few moves are taken back, and the computer, asked to play at a ply
# past 1,000, claims the draw by repetition.
typed_game() {
  local name=$1 variant=$2 shuffle=$3 listed=$4 moves=1036 taken_back=3
  games=$((games + 1))
  python3 - "$variant" "$shuffle" "$moves" "$taken_back" >"$name.in" <<'EOF'
import sys
variant, shuffle, moves, taken_back = sys.argv[1], sys.argv[2].split(), int(sys.argv[3]), int(sys.argv[4])
print(f"variant {variant}")
print("force")
# Past the limit the position stays as at ply 1,024, so the move that would
# come next is typed again and again, each time a legal move refused.
for i in range(moves):
    print(shuffle[min(i, 1024) % len(shuffle)])
for _ in range(taken_back):
    print("undo")
print("ls")
print("test 2")
print("go")
EOF
  run "$name.in" "$name.out" "$name.err"
  python3 - "$name" "$name.out" "$moves" "$listed" <<'EOF' || failures=$((failures + 1))
import sys
name, path, moves, listed = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
out = open(path).read()
# Prompts stand before everything; the lines without them are the output.
lines = [l for l in out.replace("ostrel> ", "\n").split("\n") if l]
problems = []
refusal = "game too long: no more than 1024 plies can be played"
refused = sum(1 for l in lines if l == refusal)
if refused != moves - 1024:
    problems.append(f"{refused} moves refused for being too long, not {moves - 1024}")
if any(l.startswith("no such move or command") for l in lines):
    problems.append("a shuffle move was not accepted")
if "cannot undo move" in lines:
    problems.append("undo refused")
# After the takebacks ply 1,021 stands: one shuffle move into the cycle,
# black to move in the start position with one white piece moved out.
if "moves are:" not in lines or f"{listed} moves" not in lines:
    problems.append(f"ls does not list the {listed} moves of that position")
# The shuffle has repeated the position many times: the computer claims
# the draw before it would search.
ends = [i for i, l in enumerate(lines) if l.startswith("game over: ")]
if len(ends) != 1 or lines[ends[0]] != "game over: 1/2-1/2" or lines[ends[0] + 1] != "game is a draw by repetition":
    problems.append("go at ply 1021 does not end in 'game over: 1/2-1/2' and 'game is a draw by repetition'")
if any(l.startswith("move ") for l in lines):
    problems.append("the computer played a move past ply 1000")
for p in problems:
    print(f"FAIL: {name}: {p}")
if problems:
    sys.exit(1)
print(f"{name}: {moves - refused} moves typed, {refused} refused, drawn by repetition")
EOF
}
# Black's moves once one shuffle move is on the board: 16 pawn moves and 4
# knight jumps in normal chess; in Knightmate 16 pawn moves and the 2 jumps
# of the royal piece, the king-steppers being shut in.
typed_game typed_normal normal "Ng1f3 Ng8f6 Nf3g1 Nf6g8" 20
typed_game typed_knightmate knightmate "Ke1f3 Ke8f6 Kf3e1 Kf6e8" 18

echo "soak: $games games, $failures failures"
[ "$failures" -eq 0 ]
