#!/usr/bin/env bash
# `ostrel annotate` on bad input and when stopped: a file that cannot be
# read, bad arguments, a game with an illegal move (named, written
# unchanged, the next game annotated), a syntax error (its line), and
# Ctrl-C during the second game, which leaves the first in a valid file.
#
#   bash annotate_errors.sh BUILD_DIR SOURCE_DIR
set -uo pipefail

build_dir=$1
ostrel="$build_dir/ostrel"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect STATUS STDERR-LINE ARGS...: the run ends with STATUS and its
# standard error holds the line.
expect() {
    local status=$1 line=$2
    shift 2
    "$ostrel" annotate "$@" > "$work/stdout" 2> "$work/stderr"
    local got=$?
    [[ $got == "$status" ]] || fail "annotate $*: exit $got, not $status"
    grep -qxF -- "$line" "$work/stderr" || { fail "annotate $*: no line '$line' in:"; cat "$work/stderr"; }
}

expect 2 "annotate: cannot read $work/none.pgn: No such file or directory" "$work/none.pgn"
expect 2 "annotate: cannot read $work: Is a directory" "$work"
expect 2 "annotate: no file of games given"
expect 2 "annotate: --movetime and --depth exclude each other" x.pgn --movetime 10 --depth 2
expect 2 "annotate: --depth takes a number from 1 to 96, not: 99999999999999999999" x.pgn --depth 99999999999999999999
expect 2 "annotate: --threads takes a number from 1 to 256, not: 0" x.pgn --threads 0
expect 2 "annotate: --search takes classic or strong, not: fast" x.pgn --search fast
expect 2 "annotate: unknown option: --fast" x.pgn --fast
printf '[Event "x"]\n\n1. e4 *\n' > "$work/self.pgn"
expect 2 "annotate: $work/./self.pgn is the file of games itself; name another output" "$work/self.pgn" -o "$work/./self.pgn"
grep -q '^1. e4 \*$' "$work/self.pgn" || fail "the file of games was written over"

cat > "$work/mixed.pgn" <<'PGN'
[Event "illegal"]
[Result "*"]

1. e4 e5 2. Ke3 {a king's walk} Nc6 *

[Event "broken"]
[Result "*"]

1. e4 (1. d4 d5
2. c4 )) *

[Event "good"]
[Result "*"]

1. d4 d5 *
PGN
expect 1 "annotate: $work/mixed.pgn:10: ')' without its '('; the game there is skipped" "$work/mixed.pgn" --depth 2 -o "$work/mixed-out.pgn"
grep -qxF "annotate: game 1 (line 1): move 2. Ke3 is not legal; the game is written unchanged" "$work/stderr" ||
    fail "no report of the illegal move"
grep -qxF "annotate: 1 of 2 games annotated, 1 written unchanged, 1 skipped for syntax errors" "$work/stderr" ||
    fail "no summary line"
grep -qF '1. e4 e5 2. Ke3 {a king'"'"'s walk} 2... Nc6 *' "$work/mixed-out.pgn" || fail "the illegal game was changed"
grep -qF '1. d4 {[%eval' "$work/mixed-out.pgn" || fail "the good game was not annotated"
[[ -e $work/mixed-out-2.svg && ! -e $work/mixed-out-1.svg ]] || fail "the graph is not named after the game's place"
# What annotate writes, it reads again.
"$ostrel" annotate "$work/mixed-out.pgn" --depth 1 -o "$work/again.pgn" 2> "$work/stderr" >/dev/null
grep -q "syntax" "$work/stderr" && fail "the output does not read back"

# Without -o the games go to standard output and the graphs beside the
# input, numbered as the games read.
cp "$work/mixed.pgn" "$work/plain.pgn"
"$ostrel" annotate "$work/plain.pgn" --depth 1 > "$work/plain-out.txt" 2>/dev/null
grep -q '^\[Event "good"\]$' "$work/plain-out.txt" || fail "nothing on standard output"
[[ -e $work/plain-2.svg ]] || fail "no graph beside the input"

# Ctrl-C during the second of three games: the first stays, complete.
for game in 1 2 3; do
    printf '[Event "%s"]\n[Result "*"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 *\n\n' "$game"
done > "$work/three.pgn"
"$ostrel" annotate "$work/three.pgn" --movetime 300 -o "$work/three-out.pgn" 2> "$work/stderr" &
pid=$!
for _ in $(seq 200); do
    grep -q "game 2 of 3" "$work/stderr" && break
    sleep 0.1
done
kill -INT "$pid"
wait "$pid"
status=$?
[[ $status == 1 ]] || fail "a stopped run ends with $status, not 1"
grep -qxF "annotate: 1 of 3 games annotated; stopped: the games before game 2 are in $work/three-out.pgn" "$work/stderr" ||
    { fail "no stop report:"; cat "$work/stderr"; }
[[ $(grep -c '^\[Event' "$work/three-out.pgn") == 1 ]] || fail "the output does not hold the first game alone"
grep -q '{Ostrel: White 6 moves analysed' "$work/three-out.pgn" ||
    fail "the first game is not complete"
"$ostrel" annotate "$work/three-out.pgn" --depth 1 -o "$work/again.pgn" 2> "$work/stderr" >/dev/null ||
    { fail "the stopped output does not read back"; cat "$work/stderr"; }

if (( failures > 0 )); then
    exit 1
fi
echo "annotate errors: reported; stopped run keeps its finished game"
