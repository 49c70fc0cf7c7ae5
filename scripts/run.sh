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

OUT="$BUILD/demo"
rm -rf "$OUT"
mkdir -p "$OUT/screenshots" "$OUT/data"
"$BUILD/bin/gunsim" --headless --script desktop/demo.script \
  --data-dir "$OUT/data" --event-log "$OUT/events.jsonl" --screenshot-dir "$OUT/screenshots" "$@"
echo "demo finished: $(wc -l <"$OUT/events.jsonl") events in $OUT/events.jsonl"
echo "screenshots in $OUT/screenshots:"
ls "$OUT/screenshots"
