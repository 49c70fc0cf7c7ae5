#!/usr/bin/env bash
# Configures and builds the play build: the host, the game and its assets,
# Release, without the test suite and the benchmarks. It has its own folder
# (default build-play) so that it never changes the configuration of the full
# build in build/. Usage: scripts/build-play.sh [BUILD]; GE_JOBS=N builds N
# at a time (default: one a processor).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build-play}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGE_BUILD_TESTS=OFF -DGE_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "${GE_JOBS:-$(nproc)}"
