#!/usr/bin/env bash
# The game in a browser: builds the site into build-web/site/.
#
#   scripts/web.sh            installs what is missing, builds, writes the site
#   scripts/web.sh --serve    the same, then serves the site on 127.0.0.1
#
# The WebAssembly libraries are built once from Debian's sources
# (scripts/web-prefix.sh) and kept outside the clone, under
# ${XDG_CACHE_HOME:-~/.cache}/gunsim-web/, in a folder named by emscripten's
# version, the hash of the prefix script and its patches, and the source versions: a change to any
# of them builds a new prefix, anything else reuses it. A native build beside
# the site (build-web/native) packs the demo assets with the game's own
# archive tool and is the desktop host the browser tests compare with;
# GE_WEB_NATIVE_BUILD=DIR uses an existing native build folder instead (the
# test suite passes its own).
# GE_WEB_FUNCTION_NAMES=ON keeps the functions' names in gunsim.wasm, for
# the browser's profiler (tests/web/profile.py); about 0.3 MB more.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
SERVE=0
PORT=${GE_WEB_PORT:-8060}
for arg in "$@"; do
  case $arg in
    --serve) SERVE=1 ;;
    --port=*) PORT=${arg#--port=} ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown argument $arg" >&2; exit 2 ;;
  esac
done

JOBS=${GE_WEB_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}
OUT="$ROOT/build-web"
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/gunsim-web"
export NODE_PATH=/usr/share/nodejs  # the optimising link needs acorn

install_packages() {
  scripts/install-deps.sh
  local wanted=(emscripten chromium python3-websocket tcl8.6 dpkg-dev googletest)
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]} > 0)); then
    echo "web.sh: installing ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
    $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

library_prefix() {
  local work="$CACHE/work" versions key
  mkdir -p "$work"
  versions=$(scripts/web-prefix.sh --versions "$work")
  key=$( { emcc --version | head -1; cat scripts/web-prefix.sh web/prefix/*.patch | sha256sum | cut -d' ' -f1; echo "$versions"; } \
         | sha256sum | cut -c1-16)
  PREFIX="$CACHE/prefix-$key"
  if [[ ! -f $PREFIX/.complete ]]; then
    echo "web.sh: building the WebAssembly libraries into $PREFIX (once per machine)"
    GE_WEB_JOBS=$JOBS scripts/web-prefix.sh "$PREFIX" "$work"
  fi
}

NATIVE=$(realpath -m "${GE_WEB_NATIVE_BUILD:-$OUT/native}")
native_build() {
  if [[ -z ${GE_WEB_NATIVE_BUILD:-} ]]; then
    cmake -S . -B "$NATIVE" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGE_BUILD_TESTS=OFF -DGE_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build "$NATIVE" -j "$JOBS" --target gunsim packed_assets
}

web_build() {
  emcmake cmake -S . -B "$OUT/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DGE_WEB_PREFIX="$PREFIX" \
    -DGE_WEB_PACKED_DIR="$NATIVE/packed" \
    -DGE_WEB_FUNCTION_NAMES="${GE_WEB_FUNCTION_NAMES:-OFF}" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" >/dev/null
  # The page's pixel loops are tested in WebAssembly too (scripts/test.sh runs it under node).
  cmake --build "$OUT/wasm" -j "$JOBS" --target gunsim render_pixelrows_test
}

write_site() {
  local site="$OUT/site" next="$OUT/site.new"
  rm -rf "$next"
  mkdir -p "$next/scripts"
  cp web/page/index.html web/page/page.js "$next/"
  cp "$OUT/wasm/bin/gunsim.js" "$OUT/wasm/bin/gunsim.wasm" "$OUT/wasm/bin/gunsim.data" "$next/"
  # The host's scripts, for index.html?script=scripts/demo.script and the like.
  cp desktop/*.script "$next/scripts/"
  rm -rf "$site"
  mv "$next" "$site"
  echo "web.sh: the site is in $site ($(du -sh "$site" | cut -f1))"
}

install_packages
library_prefix
native_build
web_build
write_site

if ((SERVE)); then
  echo "web.sh: serving at http://127.0.0.1:$PORT/index.html (Ctrl-C stops)"
  exec /usr/bin/python3 "$ROOT/tests/web/serve.py" "$OUT/site" "$PORT"
fi
