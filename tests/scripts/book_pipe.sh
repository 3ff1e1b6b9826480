#!/usr/bin/env bash
# A book path that names a named pipe, a device or a directory: the engine
# opens only regular files, so it never waits on one; each front end
# reports the path once, in the words it reports other bad books with, and
# answers the next isready, ping or command at once.
#
#   bash book_pipe.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build_dir=$1
engine="$(cd "$build_dir" && pwd)/ostrel"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkfifo pipe.bin
failures=0

# run NAME INPUT EXPECTED_REPORT EXPECTED_ANSWER ARGS...: the report must
# appear exactly once and the answer after it, within 10 s.
run() {
    local name=$1 input=$2 report=$3 answer=$4
    shift 4
    local output status=0
    output=$(printf "$input" | timeout 10 "$engine" "$@") || status=$?
    if [[ $status -ne 0 ]]; then
        echo "$name: exit status $status (124: the engine hung)"
        failures=$((failures + 1))
        return
    fi
    local count
    count=$(grep -c -F -- "$report" <<<"$output" || true)
    if [[ $count -ne 1 ]]; then
        echo "$name: \"$report\" printed $count times"
        failures=$((failures + 1))
    fi
    if ! sed -n "/$(printf '%s' "$report" | sed 's|[/.]|\\&|g')/,\$p" <<<"$output" | grep -q -x -F -- "$answer"; then
        echo "$name: no \"$answer\" after the report"
        failures=$((failures + 1))
    fi
}

run "UCI BookFile" 'uci\nsetoption name BookFile value pipe.bin\nisready\nquit\n' \
    "info string pipe.bin: not a regular file" "readyok"
run "UCI BookFile device" 'uci\nsetoption name BookFile value /dev/zero\nisready\n' \
    "info string /dev/zero: not a regular file" "readyok"
run "UCI BookFile directory" 'uci\nsetoption name BookFile value .\nisready\n' \
    "info string .: Is a directory" "readyok"
run "xboard option" 'xboard\nprotover 2\noption BookFile=pipe.bin\nping 7\nquit\n' \
    "tellusererror pipe.bin: not a regular file" "pong 7"
run "-bookfile under UCI" 'uci\nisready\n' \
    "info string pipe.bin: not a regular file" "readyok" -bookfile pipe.bin
run "-bookfile at the console" 'quit\n' "pipe.bin: not a regular file" "ostrel> " -bookfile pipe.bin

# The text book is read from the working directory.
rm pipe.bin
mkfifo book.txt
run "UCI text book" 'uci\nsetoption name OwnBook value true\nposition startpos\ngo depth 1\nisready\n' \
    "info string book.txt: not a regular file" "readyok"

if [[ $failures -ne 0 ]]; then
    echo "$failures failures"
    exit 1
fi
echo "every book that is no regular file was reported once"
