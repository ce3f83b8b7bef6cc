#!/usr/bin/env bash
# Every benchmark of the project, one after the other, from a built tree.
#   bench/run_all.sh [BUILD_DIR=build]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export TZ=Asia/Kuala_Lumpur QT_QPA_PLATFORM=offscreen
echo "== machine: $(nproc) cores, $(free -g | awk '/Mem:/{print $2}') GiB, $(uname -m), $(date -u +%F)"
echo "== core calls";      "$build/bench/bench_core"
echo "== data service";    "$build/bench/bench_services"
echo "== tick lateness";   "$build/bench/bench_tick" 120
echo "== admin API";       python3 bench/bench_api.py "$build"
echo "== display cost";    python3 bench/display_cost.py "$build" --seconds 60
echo "== bad input";       python3 bench/bad_input.py "$build"
echo "== soak (30 days)";  "$build/bench/soak" 30
echo "== power cuts";      python3 tests/durability/power_cut.py "$build/src/app/zentari" --iterations 300
