#!/usr/bin/env bash
# Plays a demo headless with an already built host and leaves its event log
# and screenshots in BUILD/demo. Usage: scripts/demo.sh BUILD [gunsim options]
# Without --gun it walks every screen (desktop/demo.script); with --gun it
# plays the script made for that gun's screen. The previous demo stays until
# the new one has succeeded.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$1"
shift

# The screen --gun opens decides what can be played on it.
script="$ROOT/desktop/demo.script"
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  gun=""
  case "${args[i]}" in
    --gun) gun="${args[i + 1]:-}" ;;
    --gun=*) gun="${args[i]#--gun=}" ;;
  esac
  case "$gun" in
    "") ;;
    08:01) script="$ROOT/desktop/demo-rocket.script" ;;
    08:02) script="$ROOT/desktop/demo-bomb.script" ;;
    02:*) script="$ROOT/desktop/demo-revolver.script" ;;
    *) script="$ROOT/desktop/demo-range.script" ;;
  esac
done

OUT="$BUILD/demo"
NEW="$(mktemp -d "$BUILD/demo.new.XXXXXX")"
trap 'rm -rf "$NEW"' EXIT
mkdir -p "$NEW/screenshots" "$NEW/data"
"$BUILD/bin/gunsim" --headless --script "$script" \
  --data-dir "$NEW/data" --event-log "$NEW/events.jsonl" --screenshot-dir "$NEW/screenshots" "$@"

# Only a demo that played to its end replaces the last one.
OLD="$BUILD/demo.old.$$"
if [[ -e "$OUT" ]]; then mv "$OUT" "$OLD"; fi
mv "$NEW" "$OUT"
rm -rf "$OLD"
echo "demo finished: $(wc -l <"$OUT/events.jsonl") events in $OUT/events.jsonl"
echo "screenshots in $OUT/screenshots:"
ls "$OUT/screenshots"
