#!/usr/bin/env bash
# Peak resident memory of the headless host against its floor, for the
# launch to the category menu and for the whole demo (desktop/demo.script).
# The floor is what the run cannot do without: the host's libraries and the
# Java VM (a run whose launch is refused on an empty asset folder, after the
# VM has started), plus every picture the run opens, decoded once at 4 bytes
# a pixel. Build Release first (see README, Benchmarks).
#
#   bench/render/picture_memory.sh [RUNS]    median of RUNS runs each (default 5)
#
# GUNSIM names the program (default build-rel/bin/gunsim).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
GUNSIM="${GUNSIM:-$ROOT/build-rel/bin/gunsim}"
RUNS="${1:-5}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/gunsim-memory-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# Every run starts from the same settings store: a demo played before
# would change what the next one unlocks and shows.
fresh_data() {
  rm -rf "$WORK/data"
  cp -r "$WORK/made" "$WORK/data"
}

# Peak resident KiB of one headless run.
peak_kib() {
  fresh_data
  /usr/bin/time -f %M -o "$WORK/time" "$GUNSIM" --headless --data-dir "$WORK/data" --screenshot-dir "$WORK" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$WORK/time"
}

# KiB of the pictures a run opens, each counted once, at 4 bytes a pixel.
pictures_kib() {
  fresh_data
  strace -f -qq -e trace=openat -o "$WORK/opens" "$GUNSIM" --headless --data-dir "$WORK/data" --screenshot-dir "$WORK" "$@" >/dev/null 2>&1 || true
  # Screenshots the run writes are no pictures it loads.
  grep -o '"[^"]*\.png"' "$WORK/opens" | tr -d '"' | grep -v "^$WORK/" | sort -u | python3 -c '
import struct, sys
total = 0
for path in sys.stdin.read().split():
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] == b"\x89PNG\r\n\x1a\n":
        width, height = struct.unpack(">II", header[16:24])
        total += width * height * 4
print(total // 1024)'
}

figure() {
  local name=$1
  shift
  local peak pictures base floor
  peak=$(for _ in $(seq "$RUNS"); do peak_kib "$@"; done | median)
  pictures=$(pictures_kib "$@")
  base=$(for _ in $(seq "$RUNS"); do peak_kib --assets "$WORK/no-assets"; done | median)
  floor=$((base + pictures))
  awk -v n="$name" -v p="$peak" -v b="$base" -v q="$pictures" -v f="$floor" 'BEGIN {
    printf "%s: peak %.0f MiB, floor %.0f MiB (host and Java VM %.0f + pictures %.0f), %.2fx\n",
           n, p / 1024, f / 1024, b / 1024, q / 1024, p / f }'
}

mkdir -p "$WORK/no-assets" "$WORK/made"
"$GUNSIM" --headless --data-dir "$WORK/made" --frames 2 >/dev/null 2>&1  # makes the settings store
# The category menu is on screen by the 31st frame (the demo's @menu mark);
# a run of two frames stops while the preload screen's pictures are still
# being decoded, and holds fewer of them than its floor counts.
figure "launch to the category menu" --frames 32
figure "the whole demo" --script "$ROOT/desktop/demo.script"
