#!/usr/bin/env bash
# Ctrl-C during a console search, at the prompt, and under the protocols:
# tests/scripts/console_interrupt.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
exec python3 "$2/tests/console_interrupt.py" "$1/ostrel"
