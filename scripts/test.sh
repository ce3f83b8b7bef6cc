#!/usr/bin/env bash
# Builds everything and runs every test (installs the Debian packages it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
build=${ZENTARI_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j2 --timeout 600
