#!/usr/bin/env bash
# The strong search's signature: `ostrel-bench strong` must give the node
# count recorded in tests/fixtures/strong_bench_signature.txt.
#
#   bash strong_bench_signature.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
exec bash "$(dirname "$0")/bench_signature.sh" "$1" "$2" strong
