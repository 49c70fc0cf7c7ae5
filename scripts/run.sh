#!/usr/bin/env bash
# Installs what is missing, builds, and plays the game: in a window when a
# display is available, otherwise headless through desktop/demo.script.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/install-deps.sh

BUILD="${GE_BUILD_DIR:-$ROOT/build}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGE_BUILD_TESTS=OFF -DGE_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -z "${GE_HEADLESS:-}" ]]; then
  exec "$BUILD/bin/gunsim" "$@"
fi

exec bash scripts/demo.sh "$BUILD" "$@"
