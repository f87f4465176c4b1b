#!/usr/bin/env bash
# Sets up, builds and starts MervoTape from its program directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec build/MervoTape/MervoTape "$@"
