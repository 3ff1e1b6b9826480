#!/usr/bin/env bash
# The move-time report judges each move by the search that played it:
# tests/scripts/move_times.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
exec python3 "$2/tests/move_times_test.py" "$2"
