#!/usr/bin/env bash
# Builds the display and starts it full screen (installs the Debian packages it
# needs). Extra arguments go to the program, e.g. --windowed or --help.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
build=${ZENTARI_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target zentari
exec "$build/src/app/zentari" "$@"
