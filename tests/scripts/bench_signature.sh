#!/usr/bin/env bash
# The bench's total node count at its default depth must equal the
# signature recorded in tests/fixtures/bench_signature.txt; with "strong",
# that of `ostrel-bench strong` the one in
# tests/fixtures/strong_bench_signature.txt.
#
#   bash bench_signature.sh BUILD_DIR SOURCE_DIR [strong]
set -euo pipefail

build_dir=$1
source_dir=$2
mode=${3:-}
fixture="$source_dir/tests/fixtures/${mode:+${mode}_}bench_signature.txt"

expected=$(grep -v '^#' "$fixture" | tr -d '[:space:]')
if [[ ! $expected =~ ^[0-9]+$ ]]; then
    echo "no signature number in $fixture"
    exit 1
fi

output=$("$build_dir/ostrel-bench" $mode 2>/dev/null)
last=$(printf '%s\n' "$output" | tail -n 1)
if [[ ! $last =~ ^bench:\ ([0-9]+)\ nodes\ [0-9]+\ nps$ ]]; then
    echo "unexpected last line of ostrel-bench: $last"
    exit 1
fi
total=${BASH_REMATCH[1]}

# The total is the sum of the per-position counts printed above it.
sum=0
positions=0
while read -r line; do
    if [[ $line =~ ^position\ +[0-9]+:\ nodes\ ([0-9]+)\ score\ -?[0-9]+\ move\ [a-h][1-8][a-h][1-8] ]]; then
        sum=$((sum + BASH_REMATCH[1]))
        positions=$((positions + 1))
    fi
done <<< "$output"
if (( positions == 0 || sum != total )); then
    echo "per-position counts ($positions lines) add up to $sum, the total says $total"
    exit 1
fi

if [[ $total != "$expected" ]]; then
    echo "bench signature changed: $total nodes, recorded $expected"
    echo "If the search was changed on purpose, update $fixture and say why in the commit."
    exit 1
fi
echo "bench signature $total nodes over $positions positions: unchanged"
