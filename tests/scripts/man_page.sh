#!/usr/bin/env bash
# The manual page man/ostrel.6: every command that `help` lists, and the
# short form d, has an entry of its own; the page lints clean with mandoc
# and with man's warnings (the check lintian runs) where they are
# installed; and `cmake --install` puts it into share/man/man6.
#
#   bash man_page.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build_dir=$1
source_dir=$2
page="$source_dir/man/ostrel.6"
failures=0

# The words of the entries' tags: the line after each .TP or .TQ, with its
# macro, quotes, commas and roff escapes taken off.
entries=$(awk 'tag { print } { tag = ($1 == ".TP" || $1 == ".TQ") }' "$page" |
          sed -e 's/^\.[A-Z]*//' -e 's/\\&//g' -e 's/\\-/-/g' -e 's/"//g' -e 's/,/ /g' |
          tr -s ' ' '\n' | sed '/^$/d' | sort -u)

# The command names `help` lists: the first field of each row, the nameless
# last row left out.
commands=$(printf 'help\n' | "$build_dir/ostrel" |
           sed -n '/^ostrel> commands are:$/,$p' | sed '1d' |
           sed -n 's/^\([^ ][^ ]*\) *- .*/\1/p' | sort -u)
if [[ -z $commands ]]; then
    echo "help listed no commands"
    exit 1
fi

for command in $commands d; do
    if ! grep -qxF -- "$command" <<< "$entries"; then
        echo "man page: no entry for the command '$command'"
        failures=$((failures + 1))
    fi
done

if command -v mandoc >/dev/null; then
    lint=$(mandoc -Tlint -W style "$page" 2>&1 || true)
    if [[ -n $lint ]]; then
        echo "mandoc -Tlint:"
        echo "$lint"
        failures=$((failures + 1))
    fi
else
    echo "mandoc is not installed (apt-get install mandoc): not linted with it"
fi

if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null || true)
    if [[ -n $warnings ]]; then
        echo "man --warnings:"
        echo "$warnings"
        failures=$((failures + 1))
    fi
else
    echo "man is not installed (apt-get install man-db): not checked with it"
fi

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
if ! cmp -s "$page" "$prefix/share/man/man6/ostrel.6"; then
    echo "cmake --install did not put the page into share/man/man6"
    failures=$((failures + 1))
fi

if (( failures > 0 )); then
    exit 1
fi
echo "man page: an entry for each of $(wc -w <<< "$commands") commands and d; lint clean; installed"
