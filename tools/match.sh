#!/bin/bash
# Plays a match between build/ostrel and another engine under XBoard
# (headless: -noGUI inside xvfb-run) and prints Ostrel's wins, draws and
# losses and how the games ended: illegal moves, time forfeits, crashes
# (an engine process that died), protocol errors and games that never ended.
#
#   tools/match.sh [-n GAMES] [-v normal|knightmate] [-t "TC ARGS"]
#                  [-e OPPONENT] [-j JOBS] [-o DIR] [-b ENGINE] [-a ARGS]
#                  [-p] [-P] [-r]
#
#   -n GAMES     number of games (default 2); Ostrel has White in the odd
#                games and Black in the even ones
#   -v VARIANT   normal, knightmate or fischerandom (default normal);
#                XBoard deals the Chess960 start of a fischerandom game,
#                which Fairy-Max 5.0b does not play (an opponent through
#                polyglot with UCI_Chess960 does)
#   -t TC        XBoard's time-control arguments (default "-tc 1 -inc 1",
#                a one-minute game with a one-second increment); for
#                example "-mps 40 -tc 2" (40 moves in 2 minutes)
#   -e OPPONENT  the other engine's command (default fairymax)
#   -j JOBS      games played at the same time (default: half the cores)
#   -o DIR       where the games go (default: a new /tmp/ostrel-match.*);
#                DIR/game-NN/ holds each game's PGN, XBoard's debug log
#                and its output
#   -b ENGINE    the Ostrel binary (default build/ostrel of this checkout)
#   -a ARGS      more arguments for Ostrel, before -book, for example
#                "-bookfile /usr/share/games/gnuchess/book.bin"
#   -p           Ostrel speaks UCI through Debian's polyglot, which XBoard
#                sees as an xboard engine (normal chess only: that polyglot
#                offers XBoard no other variant); every line Ostrel sends
#                polyglot is checked too; polyglot's result claims are
#                taken as such (XBoard reports a false one)
#   -P           both engines ponder (XBoard's -ponder: `hard`); without
#                it neither does
#   -r           plays nothing: judges the games already in DIR (-o) again
#
# Each game is its own XBoard process (-mg 1), so several run at once.
# XBoard calls flags (-autoflag): a side whose clock runs out loses.
# Ostrel gets -book when book.txt is in its working folder (the checkout).
# Needs xboard, xvfb and xauth (apt-get install xboard xvfb xauth).

set -u

repo=$(cd "$(dirname "$0")/.." && pwd)
games=2
variant=normal
tc="-tc 1 -inc 1"
opponent=fairymax
jobs=$(( $(nproc) / 2 ))
out=""
engine="$repo/build/ostrel"
engine_args=""
stall=600          # seconds without a new line in the debug log: a hang

usage() {
    sed -n '7,35p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}

polyglot=0
rejudge=0
ponder=-xponder

while getopts "n:v:t:e:j:o:b:a:pPrh" opt; do
    case $opt in
        n) games=$OPTARG ;;
        v) variant=$OPTARG ;;
        t) tc=$OPTARG ;;
        e) opponent=$OPTARG ;;
        j) jobs=$OPTARG ;;
        o) out=$OPTARG ;;
        b) engine=$OPTARG ;;
        a) engine_args=$OPTARG ;;
        p) polyglot=1 ;;
        P) ponder=-ponder ;;
        r) rejudge=1 ;;
        *) usage ;;
    esac
done

case $variant in normal|knightmate|fischerandom) ;; *) echo "unknown variant: $variant" >&2; exit 2 ;; esac
if (( polyglot )) && [ "$variant" != normal ]; then
    echo "polyglot offers XBoard normal chess only" >&2; exit 2
fi
[[ $games =~ ^[1-9][0-9]*$ ]] || { echo "bad number of games: $games" >&2; exit 2; }
[[ $jobs =~ ^[0-9]+$ ]] && (( jobs >= 1 )) || jobs=1
(( jobs > games )) && jobs=$games
export PATH="$PATH:/usr/games"
tools="xboard xvfb-run"
(( polyglot )) && tools="$tools polyglot"
for tool in $tools; do
    command -v $tool >/dev/null || { echo "$tool not found: apt-get install xboard xvfb xauth polyglot" >&2; exit 2; }
done
engine=$(readlink -f "$engine")
[ -x "$engine" ] || { echo "no engine at $engine: build it first" >&2; exit 2; }
if [ -z "$out" ]; then
    out=$(mktemp -d /tmp/ostrel-match.XXXXXX)
else
    mkdir -p "$out"
fi
out=$(readlink -f "$out")
(( rejudge )) && games=$(ls -d "$out"/game-* 2>/dev/null | wc -l) && jobs=1

book_arg=""
[ -f "$repo/book.txt" ] && book_arg="-book"

# What Ostrel prints before the protocol starts (the banner): any other line
# that is not a thinking line, a move or a feature is reported.
banner="$out/banner.txt"
(cd "$out" && printf 'quit\n' | "$engine" | sed 's/^ostrel> //' | sort -u > "$banner")
# polyglot's own first line to XBoard.
(( polyglot )) && echo "PolyGlot 2.0.4 by Fabien Letouzey." >> "$banner"

# Ends the game whose process group is $1: XBoard first, so that xvfb-run
# takes its display down and removes its files, then whatever is left.
stop_game() {
    local x i
    x=$(pgrep -s "$1" -x xboard)
    [ -n "$x" ] && kill -TERM $x 2>/dev/null
    for i in 1 2 3 4 5; do
        kill -0 "$1" 2>/dev/null || break
        sleep 1
    done
    kill -TERM -- -"$1" 2>/dev/null
}

# Plays game number $1 in $out/game-NN.
play_game() {
    local n=$1 dir
    dir=$(printf '%s/game-%02d' "$out" "$n")
    rm -rf "$dir"
    mkdir -p "$dir"
    # The wrapper records how every Ostrel process of the game ended.
    local wrapper="$dir/ostrel.sh"
    (( polyglot )) && wrapper="$dir/ostrel-uci.sh"
    cat > "$wrapper" <<EOF
#!/bin/sh
"$engine" $engine_args $book_arg
echo \$? >> "$dir/ostrel.exit"
EOF
    chmod +x "$wrapper"
    if (( polyglot )); then
        # XBoard starts polyglot, which starts Ostrel in the checkout folder.
        cat > "$dir/polyglot.ini" <<EOF
[PolyGlot]
EngineDir = $repo
EngineCommand = $wrapper
Book = false
Log = true
LogFile = $dir/polyglot.log
[Engine]
EOF
        cat > "$dir/ostrel.sh" <<EOF
#!/bin/sh
exec polyglot "$dir/polyglot.ini"
EOF
        chmod +x "$dir/ostrel.sh"
    fi
    # XBoard tells an engine that its opponent is a computer with the line
    # "computer". Fairy-Max 5.0b does not know it, and in about half of the
    # games it crashes on it at its first move; the line is kept from it.
    cat > "$dir/opponent.sh" <<EOF
#!/bin/sh
grep --line-buffered -v -x computer | $opponent
EOF
    chmod +x "$dir/opponent.sh"
    local first second fd sd home="$repo"
    # polyglot writes a log where it starts before it reads the ini.
    (( polyglot )) && home="$dir"
    if (( n % 2 == 1 )); then
        first="$dir/ostrel.sh"; fd="$home"; second="$dir/opponent.sh"; sd="$dir"
        echo white > "$dir/ostrel.colour"
    else
        first="$dir/opponent.sh"; fd="$dir"; second="$dir/ostrel.sh"; sd="$home"
        echo black > "$dir/ostrel.colour"
    fi
    local try
    for try in 1 2 3; do
        # shellcheck disable=SC2086
        (cd "$dir" && HOME="$dir" exec setsid xvfb-run -a -s "-screen 0 640x480x24" \
            xboard -noGUI -mg 1 -variant "$variant" $tc \
            -fcp "$first" -fd "$fd" -scp "$second" -sd "$sd" \
            $ponder -autoflag -matchPause 1000 -saveSettingsOnExit false \
            -sgf "$dir/game.pgn" -debug -nameOfDebugFile "$dir/debug.txt" \
            > "$dir/xboard.out" 2>&1) &
        local pid=$! finished=0
        # XBoard may stay up after the last game: once it has printed the
        # match score it gets a few seconds, then the whole group goes.
        while kill -0 $pid 2>/dev/null; do
            sleep 2
            if grep -q "final score" "$dir/xboard.out" 2>/dev/null; then
                finished=$((finished + 1))
                if (( finished >= 3 )); then
                    touch "$dir/stopped"
                    stop_game $pid
                    break
                fi
            elif [ -f "$dir/debug.txt" ] &&
                 (( $(date +%s) - $(stat -c %Y "$dir/debug.txt") > stall )); then
                touch "$dir/stopped" "$dir/hung"
                stop_game $pid
                break
            fi
        done
        wait $pid 2>/dev/null
        kill -KILL -- -$pid 2>/dev/null
        # A display that could not be opened is no game: try again.
        if [ -f "$dir/debug.txt" ] || ! grep -q -i "xvfb failed\|cannot open display" "$dir/xboard.out"; then
            break
        fi
        sleep $((RANDOM % 5 + 1))
    done
}

# Classifies game $1 and prints one line:
#   N colour result score reason|flags|comment
# score is W, D, L or - (unfinished); flags are among crash, illegal,
# time, protocol, hang, opp-illegal, opp-time, opp-crash.
judge_game() {
    local n=$1 dir colour me them
    dir=$(printf '%s/game-%02d' "$out" "$n")
    colour=$(cat "$dir/ostrel.colour")
    local meword themword
    if [ "$colour" = white ]; then meword=first; themword=second; else meword=second; themword=first; fi
    # The debug log pads "first" to the width of "second".
    me=$(printf '%-6s' "$meword"); them=$(printf '%-6s' "$themword")
    local log="$dir/debug.txt" result="" comment=""
    if [ -f "$log" ]; then
        local line
        line=$(grep -a -m1 -E "^[0-9]+ >(first |second): result " "$log")
        if [ -n "$line" ]; then
            result=$(sed -E 's/^[0-9]+ >(first |second): result ([^ ]+).*/\2/' <<< "$line")
            comment=$(sed -E 's/^[^{]*\{(.*)\}.*$/\1/' <<< "$line")
        fi
    fi
    if [ -z "$result" ] && [ -f "$dir/game.pgn" ]; then
        result=$(sed -n -E 's/^\[Result "([^"]*)"\]/\1/p' "$dir/game.pgn" | head -1)
    fi
    local score=-
    case "$result:$colour" in
        1-0:white|0-1:black) score=W ;;
        0-1:white|1-0:black) score=L ;;
        1/2-1/2:*) score=D ;;
    esac
    local loser=""
    case "$result:$colour" in
        1-0:white|0-1:black) loser=them ;;
        0-1:white|1-0:black) loser=me ;;
    esac

    local flags=""
    # Crash: an Ostrel process that ended other than by quit or end of input
    # while the game was on (a process stopped by this script after the game
    # does not count).
    if [ -f "$dir/ostrel.exit" ]; then
        local st
        while read -r st; do
            case $st in
                0) ;;
                1|141|143) [ -f "$dir/stopped" ] || flags="$flags crash" ;;
                *) flags="$flags crash" ;;
            esac
        done < "$dir/ostrel.exit"
    fi
    # The opponent's crash shows only as XBoard's message.
    grep -a -q -E "$themword chess program.*exited unexpectedly" "$dir/xboard.out" "$log" 2>/dev/null && flags="$flags opp-crash"
    grep -a -q -E "$meword chess program.*exited unexpectedly" "$dir/xboard.out" "$log" 2>/dev/null && flags="$flags crash"
    case "$comment" in
        *"Forfeit due to"*|*"illegal move"*|*"Illegal move"*)
            if [ "$loser" = me ]; then flags="$flags illegal"; else flags="$flags opp-illegal"; fi ;;
    esac
    case "$comment" in
        *"wins on time"*)
            if [ "$loser" = me ]; then flags="$flags time"; else flags="$flags opp-time"; fi ;;
        *"False"*"claim"*)
            if [ "$loser" = me ]; then flags="$flags protocol"; fi ;;
    esac
    # Protocol errors: what Ostrel said that XBoard cannot take, or that
    # shows Ostrel did not understand XBoard. Its answer to `sd` is a plain
    # line that XBoard passes over; its result lines and draw offers are the
    # protocol's (XBoard answers a false claim, above).
    if [ -f "$log" ]; then
        grep -a -E "^[0-9]+ <$me: " "$log" | sed -E "s/^[0-9]+ <$me: //; s/^ostrel> //" |
            grep -a -v -x -F -f "$banner" |
            grep -a -v -E '^$|^-?[0-9]+ [-+]?[0-9]+ -?[0-9]+ -?[0-9]+ |^move ([a-h][1-8][a-h][1-8](=?[QRBNMqrbnm])?|O-O|O-O-O)$|^feature |^\[variant = [a-z]+\]$|^book:|^resign$|^computer mates$|^pong -?[0-9]+$|^maximum search depth is [0-9]+ plies$|^offer draw$|^(1-0|0-1|1/2-1/2) \{(White mates|Black mates|Stalemate|Game too long|Draw by repetition|Draw by fifty moves rule)\}$' \
            > "$dir/ostrel.unexpected"
        # Through polyglot: every UCI line Ostrel sent, and polyglot's own
        # complaints.
        if [ -f "$dir/polyglot.log" ]; then
            grep -a -E "^[0-9.]+ Engine->Adapter: " "$dir/polyglot.log" |
                sed -E "s/^[0-9.]+ Engine->Adapter: //; s/^ostrel> //" |
                grep -a -v -x -F -f "$banner" |
                grep -a -v -E '^$|^id (name|author) |^option name |^uciok$|^readyok$|^info |^bestmove ([a-h][1-8][a-h][1-8][qrbn]?|0000)$|^EOF$' \
                >> "$dir/ostrel.unexpected"
            grep -a -E "^[0-9.]+ POLYGLOT .*([Ii]llegal|[Ee]rror|[Uu]nknown)" "$dir/polyglot.log" \
                >> "$dir/ostrel.unexpected"
        fi
        # polyglot claims the results it sees; XBoard answers a false claim.
        if (( polyglot )); then
            grep -a -v -E '^(1-0|0-1|1/2-1/2) \{[^}]*\}$' "$dir/ostrel.unexpected" > "$dir/ostrel.unexpected.tmp"
            mv "$dir/ostrel.unexpected.tmp" "$dir/ostrel.unexpected"
        fi
        [ -s "$dir/ostrel.unexpected" ] && flags="$flags protocol"
        grep -a -q -E "Illegal move \".*\" \(rejected by $themword chess program\)" "$dir/xboard.out" "$log" &&
            flags="$flags opp-rejected"
    fi
    [ -z "$result" ] && flags="$flags unfinished"
    [ -f "$dir/hung" ] && flags="$flags hang"
    flags=$(tr ' ' '\n' <<< "$flags" | sed '/^$/d' | sort -u | tr '\n' ' ')
    printf '%s %s %s %s %s|%s\n' "$n" "$colour" "${result:-*}" "$score" "${flags% }" "$comment"
}

echo "match: $games games, $(basename "$engine")${engine_args:+ $engine_args}${book_arg:+ $book_arg}$( (( polyglot )) && echo " (UCI, through polyglot)") vs $opponent, variant $variant, $tc, $jobs at a time"
echo "games in $out"
running=0
for (( n = 1; n <= games && !rejudge; n++ )); do
    if (( running >= jobs )); then
        wait -n
        running=$((running - 1))
    fi
    play_game "$n" &
    running=$((running + 1))
    sleep 1
done
wait

wins=0; draws=0; losses=0; unfinished=0
illegal=0; time_loss=0; crash=0; protocol=0; hang=0
opp_illegal=0; opp_time=0; opp_crash=0
: > "$out/results.txt"
for (( n = 1; n <= games; n++ )); do
    row=$(judge_game "$n")
    echo "$row" >> "$out/results.txt"
    read -r num colour result score rest <<< "${row%%|*}"
    comment=${row#*|}
    flags=${rest:-}
    printf 'game %2d: ostrel %-5s %-7s %s  %s%s\n' "$num" "$colour" "$result" "$score" "$comment" "${flags:+  [$flags]}"
    case $score in W) wins=$((wins + 1)) ;; D) draws=$((draws + 1)) ;; L) losses=$((losses + 1)) ;; *) unfinished=$((unfinished + 1)) ;; esac
    for f in $flags; do
        case $f in
            illegal) illegal=$((illegal + 1)) ;;
            time) time_loss=$((time_loss + 1)) ;;
            crash) crash=$((crash + 1)) ;;
            protocol) protocol=$((protocol + 1)) ;;
            hang) hang=$((hang + 1)) ;;
            opp-illegal) opp_illegal=$((opp_illegal + 1)) ;;
            opp-time) opp_time=$((opp_time + 1)) ;;
            opp-crash) opp_crash=$((opp_crash + 1)) ;;
        esac
    done
done
for (( n = 1; n <= games; n++ )); do
    f=$(printf '%s/game-%02d/ostrel.unexpected' "$out" "$n")
    if [ -s "$f" ]; then
        echo "game $n: unexpected lines from ostrel:"
        sed 's/^/    /' "$f" | head -5
    fi
done
echo "ostrel: wins $wins, draws $draws, losses $losses, unfinished $unfinished"
echo "ostrel: illegal moves $illegal, time forfeits $time_loss, crashes $crash, protocol errors $protocol, hangs $hang"
echo "$opponent: illegal moves $opp_illegal, time forfeits $opp_time, crashes $opp_crash"
# Ostrel's move times against its budgets and its deepest iteration, and
# its ponder hits, from the debug logs; the line of every game goes to DIR/move-times.txt.
if command -v python3 >/dev/null; then
    python3 "$repo/tools/move_times.py" "$out" > "$out/move-times.txt"
    grep -E '^(move times|pondering):' "$out/move-times.txt" | sed 's/^/ostrel /'
fi
