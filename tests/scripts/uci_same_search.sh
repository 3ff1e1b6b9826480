#!/usr/bin/env bash
# `go depth N` under UCI gives the nodes, scores and move of `test N`:
# tests/scripts/uci_same_search.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
exec python3 "$2/tests/uci_same_search.py" "$1/ostrel"
