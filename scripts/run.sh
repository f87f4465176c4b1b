#!/usr/bin/env bash
# Sets up, builds and starts MervoTape from its program directory, with the reference server and
# its web site on this machine unless one already answers on the request port.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build/MervoTape
if ! (exec 3<>/dev/tcp/127.0.0.1/8870) 2>/dev/null; then
  ./mervo-server --data mervo-data &
  server=$!
  trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
fi
./MervoTape "$@"
