#!/usr/bin/env bash
# UCI sessions with isready, stop, quit and other lines arriving during a
# search: tests/scripts/uci_paced.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
exec python3 "$2/tests/uci_paced.py" "$1/ostrel"
