#!/usr/bin/env bash
# Every benchmark of the project, one after the other, from a built tree
# (about an hour).  bench/run_all.sh [BUILD_DIR=build]
# The fresh-machine install check needs root and a package:
# packaging/fresh_install_check.py.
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
echo "== soak of the program (30 days at 1440x)"; python3 bench/soak_program.py "$build"
echo "== power cuts";      python3 tests/durability/power_cut.py "$build/src/app/zentari" --iterations 300
