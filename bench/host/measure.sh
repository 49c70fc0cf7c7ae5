#!/usr/bin/env bash
# Whole-program figures of the gunsim host, measured from outside with
# public tools; build Release first (see README, Benchmarks).
#
#   bench/host/measure.sh launch [RUNS]        launch to the category menu shown, headless, Java VM included,
#                                              beside the sum of the parts no launch can do without
#   bench/host/measure.sh headless-fps [RUNS]  headless play on a range, drawing every frame
#   bench/host/measure.sh window-idle DISPLAY [gunsim options]
#                                              share of a core the window takes over 10 s (Xvfb on DISPLAY)
#   bench/host/measure.sh menu-memory [RUNS]   memory at the category menu: the demo's 33 guns, then
#                                              500 guns in its first category
#   bench/host/measure.sh damaged-memory [RUNS]
#                                              peak memory to the menu with six gun pictures damaged
#                                              (74 bytes claiming 16384x16384), against undamaged
#
# The memory figures read peaks with GNU time (/usr/bin/time, Debian's time).
# GUNSIM names the program (default build-rel/bin/gunsim), LAUNCH_PARTS the
# launch's parts (default build-rel/bin/host_launch_parts). Each figure is the
# median of RUNS runs (default 11, 5 for the memory figures); the machine may be shared, so pin with
# taskset if it is noisy.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
GUNSIM="${GUNSIM:-$ROOT/build-rel/bin/gunsim}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/gunsim-measure-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

now() { date +%s.%N; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# Seconds one headless run takes, on a settings store made by an earlier run.
run_seconds() {
  local start end
  start=$(now)
  "$GUNSIM" --headless --data-dir "$WORK/data" "$@" >/dev/null 2>&1
  end=$(now)
  echo "$end - $start" | bc -l
}

# The median of column $1 of the launch's runs.
column() { awk -v c="$1" '{print $c}' "$WORK/launch" | median; }

# Milliseconds of a run of the launch parts' program (LaunchParts.cpp), from outside.
bare_ms() {
  local start end
  start=$(now)
  "$PARTS" bare
  end=$(now)
  echo "($end - $start) * 1000" | bc -l
}

# The category menu is replaced in and drawn in the second frame. Beside
# each launch, in the same run, the parts no launch can do without: loading
# the libraries gunsim links (a program that links them and does nothing),
# starting the Java VM as gunsim does, reading the asset files, and inflating
# every picture into fresh memory. The ratio is each run's launch over its
# own sum; each figure is the median over the runs.
launch() {
  local runs=${1:-11} bin jar lib
  bin=$(dirname "$GUNSIM")
  jar="$bin/../java/gunsim_java.jar"
  lib="$bin/../lib"
  run_seconds --frames 2 >/dev/null
  "$PARTS" inflate "$ASSETS" >/dev/null 2>&1
  for _ in $(seq "$runs"); do
    local ms bare vm reads inflate
    ms=$(run_seconds --frames 2 | awk '{print $1 * 1000}')
    bare=$(bare_ms)
    vm=$("$PARTS" vm "$jar" "$lib")
    reads=$("$PARTS" read "$ASSETS" 2>/dev/null)
    inflate=$("$PARTS" inflate "$ASSETS" 2>/dev/null)
    echo "$ms $bare $vm $reads $inflate"
  done >"$WORK/launch"
  awk '{print $1 / ($2 + $3 + $4 + $5)}' "$WORK/launch" | median >"$WORK/ratio"
  echo "$(column 1) $(column 2) $(column 3) $(column 4) $(column 5) $(cat "$WORK/ratio")" | awk '{
    printf "launch to the category menu: %.0f ms\n", $1;
    printf "beside it: libraries %.1f + Java VM %.1f + reading the assets %.1f + inflating the pictures into fresh memory %.1f = %.0f ms\n", $2, $3, $4, $5, $2 + $3 + $4 + $5;
    printf "launch / sum: %.2fx (median of the runs'"'"' own ratios)\n", $6}'
}

# Play on the demo pistol's range: a magazine of 8 shots, one every 5 frames
# (shells in flight, the gun recoiling), the out-of-ammo panel for 100 frames,
# RELOAD tapped, 20 frames, again. Frames per second over 3,000 frames, the
# launch taken out by the difference with a 300-frame run of the same script.
headless_fps() {
  local runs=${1:-5}
  for _ in $(seq 30); do
    for _ in $(seq 8); do printf 'tap 640 300\nwait 4\n'; done
    printf 'wait 100\ntap 640 475\nwait 20\n'
  done >"$WORK/shoot.script"
  run_seconds --frames 2 >/dev/null
  for _ in $(seq "$runs"); do
    local short long
    short=$(run_seconds --gun 01:01 --stay-on-exit --script "$WORK/shoot.script" --frames 300)
    long=$(run_seconds --gun 01:01 --stay-on-exit --script "$WORK/shoot.script" --frames 3300)
    echo "3000 / ($long - $short)" | bc -l
  done | median | awk '{printf "headless play on a range, drawn every frame: %.0f frames/s\n", $1}'
}

# CPU ticks (user + system) of the window over 10 s, after 4 s to settle.
window_idle() {
  local display=$1
  shift
  Xvfb "$display" -screen 0 1280x800x24 >"$WORK/xvfb.log" 2>&1 &
  local xvfb=$!
  sleep 2
  DISPLAY="$display" SDL_AUDIODRIVER=dummy "$GUNSIM" --data-dir "$WORK/data" "$@" >"$WORK/gunsim.log" 2>&1 &
  local pid=$!
  sleep 4
  local hz t0 t1 s0 s1
  hz=$(getconf CLK_TCK)
  t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  s0=$(now)
  sleep 10
  t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  s1=$(now)
  kill "$pid" "$xvfb"
  wait "$pid" "$xvfb" 2>/dev/null || true
  echo "100 * ($t1 - $t0) / $hz / ($s1 - $s0)" | bc -l | awk '{printf "window: %.1f%% of a core\n", $1}'
}

ASSETS="${ASSETS:-$(dirname "$GUNSIM")/../assets}"
# The launch's parts; built with the benchmarks (bench/host).
PARTS="${LAUNCH_PARTS:-$ROOT/build-rel/bin/host_launch_parts}"

# A copy of the asset tree, its files linked, under $WORK/NAME.
asset_copy() {
  local tree="$WORK/$1"
  rm -rf "$tree"
  cp -rs "$(cd "$ASSETS" && pwd)/." "$tree"
  echo "$tree"
}

# The first category grown to GUNS guns; every gun added shows its own file,
# a link to the first gun's picture, so each is decoded on its own.
with_guns() {
  local tree
  tree=$(asset_copy "guns-$1")
  rm "$tree/data/config.plist"
  /usr/bin/python3 - "$ASSETS" "$tree" "$1" <<'PY'
import os, plistlib, sys
assets, tree, guns = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(os.path.join(assets, "data/config.plist"), "rb") as f:
    catalogue = plistlib.load(f)
first = catalogue[0]
kind, model = first["type"], first["guns"][0]
picture = os.path.join(assets, "img/gun/%s/gun_%s_%s.png" % (kind, kind, model["index"]))
for n in range(len(first["guns"]) + 1, guns + 1):
    gun = dict(model, index="%03d" % n, name="Copy %d" % n)
    first["guns"].append(gun)
    os.symlink(picture, os.path.join(tree, "img/gun/%s/gun_%s_%s.png" % (kind, kind, gun["index"])))
with open(os.path.join(tree, "data/config.plist"), "wb") as f:
    plistlib.dump(catalogue, f)
PY
  echo "$tree"
}

# Six of the first category's gun pictures replaced by 74 bytes whose header
# claims 16384x16384.
with_damaged_guns() {
  local tree
  tree=$(asset_copy damaged)
  /usr/bin/python3 - "$tree" <<'PY'
import glob, os, struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
damaged = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16384, 16384, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(b"\0" * 9)) + chunk(b"IEND", b""))
for path in sorted(glob.glob(os.path.join(sys.argv[1], "img/gun/*/gun_*.png")))[:6]:
    os.remove(path)
    with open(path, "wb") as f:
        f.write(damaged)
print(len(damaged), file=sys.stderr)
PY
  echo "$tree"
}

# Resident MiB at the menu, after the preload's pictures have all arrived,
# and the run's peak MiB.
menu_run() {
  printf 'wait 30\nstats\n' >"$WORK/menu.script"
  /usr/bin/time -f %M -o "$WORK/peak" "$GUNSIM" --headless --data-dir "$WORK/data" --assets "$1" \
    --script "$WORK/menu.script" --event-log "$WORK/menu.jsonl" >/dev/null 2>&1
  local rss
  rss=$(sed -n 's/.*"rss":\([0-9]*\).*/\1/p' "$WORK/menu.jsonl" | tail -1)
  echo "$((rss / 1048576)) $(($(cat "$WORK/peak") / 1024))"
}

# Median resident and peak MiB of RUNS runs on one asset tree.
menu_figures() {
  local tree=$1 runs=$2
  menu_run "$tree" >/dev/null
  for _ in $(seq "$runs"); do menu_run "$tree"; done >"$WORK/figures"
  echo "$(cut -d' ' -f1 "$WORK/figures" | median) $(cut -d' ' -f2 "$WORK/figures" | median)"
}

menu_memory() {
  local runs=${1:-5} demo many
  demo=$(menu_figures "$ASSETS" "$runs")
  many=$(menu_figures "$(with_guns 500)" "$runs")
  echo "$demo $many" | awk '{printf "memory at the menu, the demo'"'"'s 33 guns: %d MiB resident (peak %d MiB)\n", $1, $2;
    printf "memory at the menu, 500 guns in one category: %d MiB resident (peak %d MiB): %.2fx\n", $3, $4, $3 / $1}'
}

damaged_memory() {
  local runs=${1:-5} sound damaged
  sound=$(menu_figures "$ASSETS" "$runs")
  damaged=$(menu_figures "$(with_damaged_guns 2>/dev/null)" "$runs")
  echo "$sound $damaged" | awk '{printf "peak memory to the menu, undamaged: %d MiB; six gun pictures damaged: %d MiB: %.2fx\n", $2, $4, $4 / $2}'
}

case "${1:-}" in
  launch) shift; launch "$@" ;;
  headless-fps) shift; headless_fps "$@" ;;
  window-idle) shift; window_idle "$@" ;;
  menu-memory) shift; menu_memory "$@" ;;
  damaged-memory) shift; damaged_memory "$@" ;;
  *) sed -n '2,20p' "$0"; exit 2 ;;
esac
