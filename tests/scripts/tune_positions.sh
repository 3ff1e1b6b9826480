#!/usr/bin/env bash
# The tuner's position collector keeps quiet positions with their targets:
# tests/scripts/tune_positions.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
exec python3 "$2/tests/tune_positions_test.py" "$2"
