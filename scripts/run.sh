#!/usr/bin/env bash
# Installs what is missing, builds the play build and plays the game: in a
# window when a display is available, otherwise headless through
# scripts/demo.sh. Arguments go to the host.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
BUILD="${GE_BUILD_DIR:-$ROOT/build-play}"

# Help needs neither packages nor a build; the host's own list where one is built.
for word in "$@"; do
  case "$word" in
    -h | --help)
      echo "usage: scripts/run.sh [gunsim options]"
      echo "Installs what is missing, builds into $BUILD and plays: in a window when a"
      echo "display is available, otherwise headless (scripts/demo.sh; the demo lands in"
      echo "$BUILD/demo). GE_HEADLESS=1 plays headless anyway; GE_BUILD_DIR sets the folder."
      if [[ -x "$BUILD/bin/gunsim" ]]; then
        echo "The host's options:"
        echo
        exec "$BUILD/bin/gunsim" --help
      fi
      echo "The host's options are in docs/host.md (or $BUILD/bin/gunsim --help once built)."
      exit 0
      ;;
  esac
done

bash scripts/install-deps.sh
bash scripts/build-play.sh "$BUILD"

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -z "${GE_HEADLESS:-}" ]]; then
  exec "$BUILD/bin/gunsim" "$@"
fi

exec bash scripts/demo.sh "$BUILD" "$@"
