#!/usr/bin/env bash
# The UCI match runner's judgement of mates, draws and faults:
# tests/scripts/uci_match_runner.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
exec python3 "$2/tests/uci_match_test.py" "$2" "$1/ostrel"
