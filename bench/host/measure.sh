#!/usr/bin/env bash
# Whole-program figures of the gunsim host, measured from outside with
# public tools; build Release first (see README, Benchmarks).
#
#   bench/host/measure.sh launch [RUNS]        launch to the category menu shown, headless, Java VM included
#   bench/host/measure.sh headless-fps [RUNS]  headless play on a range, drawing every frame
#   bench/host/measure.sh window-idle DISPLAY [gunsim options]
#                                              share of a core the window takes over 10 s (Xvfb on DISPLAY)
#
# GUNSIM names the program (default build-rel/bin/gunsim). Each figure is the
# median of RUNS runs (default 11); the machine may be shared, so pin with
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

# The category menu is replaced in and drawn in the second frame.
launch() {
  local runs=${1:-11}
  run_seconds --frames 2 >/dev/null
  for _ in $(seq "$runs"); do run_seconds --frames 2; done | median | awk '{printf "launch to the category menu: %.0f ms\n", $1 * 1000}'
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

case "${1:-}" in
  launch) shift; launch "$@" ;;
  headless-fps) shift; headless_fps "$@" ;;
  window-idle) shift; window_idle "$@" ;;
  *) sed -n '2,13p' "$0"; exit 2 ;;
esac
