#!/usr/bin/env bash
# Plays a demo headless with an already built host and leaves its event log
# and screenshots in BUILD/demo. Without --gun it walks every screen
# (desktop/demo.script); with --gun it plays the script made for that gun's
# screen. The previous demo stays until a new one has played to its end:
# every screenshot its script takes written, the host's status 0, and no
# interrupt on the way (the host ends a run cleanly on SIGINT, with status 0).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
  echo "usage: scripts/demo.sh BUILD [gunsim options]"
}

if (($# == 0)); then
  usage >&2
  exit 2
fi
case "$1" in
  -h | --help)
    usage
    exit 0
    ;;
esac
BUILD="$1"
shift

# The words as the host reads them: a flag, or an option whose value is the
# next word unless given after "=". The screen --gun opens decides what can
# be played on it.
script="$ROOT/desktop/demo.script"
help=0
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  gun=""
  case "${args[i]}" in
    -h | --help) help=1 ;;
    --headless | --stay-on-exit) ;;
    --gun=*) gun="${args[i]#--gun=}" ;;
    --*=*) ;;
    --gun)
      gun="${args[i + 1]:-}"
      i=$((i + 1))
      ;;
    --*) i=$((i + 1)) ;;
  esac
  case "$gun" in
    "") ;;
    08:01) script="$ROOT/desktop/demo-rocket.script" ;;
    08:02) script="$ROOT/desktop/demo-bomb.script" ;;
    02:*) script="$ROOT/desktop/demo-revolver.script" ;;
    *) script="$ROOT/desktop/demo-range.script" ;;
  esac
done

if [[ ! -x "$BUILD/bin/gunsim" ]]; then
  echo "demo.sh: no $BUILD/bin/gunsim: build the host first (scripts/run.sh does)" >&2
  exit 2
fi
if ((help)); then
  usage
  echo "Plays desktop/demo.script (with --gun, that screen's own script) headless and"
  echo "leaves the event log and screenshots in BUILD/demo. The host's options:"
  echo
  exec "$BUILD/bin/gunsim" --help
fi

# Set before anything is made, so that an interrupt at any point keeps the
# last demo.
interrupted=""
trap 'interrupted=INT' INT
trap 'interrupted=TERM' TERM

OUT="$BUILD/demo"
NEW="$(mktemp -d "$BUILD/demo.new.XXXXXX")"
trap 'rm -rf "$NEW"' EXIT
mkdir -p "$NEW/screenshots" "$NEW/data"
status=0
"$BUILD/bin/gunsim" --headless --script "$script" \
  --data-dir "$NEW/data" --event-log "$NEW/events.jsonl" --screenshot-dir "$NEW/screenshots" "$@" || status=$?

keep() {
  echo "demo.sh: $1; the last demo in $OUT is kept" >&2
}
if [[ -n "$interrupted" ]]; then
  keep "interrupted"
  if [[ "$interrupted" == INT ]]; then exit 130; fi
  exit 143
fi
if ((status != 0)); then exit "$status"; fi

# A run cut short by --frames still ends with status 0; the screenshots its
# script takes show how far it got.
missing=()
while read -r name; do
  [[ "$name" == *.png ]] || name+=".png"
  [[ -f "$NEW/screenshots/$name" ]] || missing+=("$name")
done < <(sed -n 's/#.*//; s/^[[:space:]]*screenshot[[:space:]]\{1,\}\([^[:space:]]*\).*/\1/p' "$script")
if ((${#missing[@]} > 0)); then
  keep "the run ended before its script did (no ${missing[*]})"
  exit 1
fi

OLD="$BUILD/demo.old.$$"
if [[ -e "$OUT" ]]; then mv "$OUT" "$OLD"; fi
mv "$NEW" "$OUT"
rm -rf "$OLD"
echo "demo finished: $(wc -l <"$OUT/events.jsonl") events in $OUT/events.jsonl"
echo "screenshots in $OUT/screenshots:"
ls "$OUT/screenshots"
