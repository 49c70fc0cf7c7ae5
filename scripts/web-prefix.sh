#!/usr/bin/env bash
# Builds every library the game links as static WebAssembly archives into one
# prefix, from Debian's source packages. emscripten's own ports download at
# build time, which this network does not allow, so none of them is used.
#
#   scripts/web-prefix.sh PREFIX WORKDIR
#
# WORKDIR holds the private apt state (package lists of source entries only,
# so the system's apt setup is untouched), the downloaded sources and the
# build folders. PREFIX is the install folder itself (pkg-config and CMake
# files name it), and it counts as whole only once its ".complete" file is
# written at the very end, so a failed or interrupted run never leaves a
# prefix that looks whole. A run that stopped part way goes on from the
# library it stopped at (each finished one leaves a ".built-NAME" file): the
# caller keys PREFIX by this script and the source versions, so what is
# there was built the same way.
set -euo pipefail

PREFIX=$1
WORK=$2
JOBS=${GE_WEB_JOBS:-4}

# The order is the link order's reverse: each library finds the ones before it.
SOURCES=(zlib libpng1.6 libdeflate freetype libsdl2 libsdl2-image libsdl2-ttf
         libogg libvorbis libsdl2-mixer sqlite3 libjsoncpp pugixml)

export NODE_PATH=/usr/share/nodejs  # the optimising link and autoconf probes need acorn
# Every library may use WebAssembly's 128-bit vectors (every current browser
# has them): SDL's blitters and fills, the decoders' inner loops.
OPT="-O3 -msimd128"
PATCHES="$(cd "$(dirname "$0")/.." && pwd)/web/prefix"

apt_private() {
  local state=$WORK/apt
  mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/parts"
  if [[ ! -f $state/parts/debian-src.sources ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$state/parts/debian-src.sources"
  fi
  apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$state/parts" \
    -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" \
    -o Dir::Cache::pkgcache="$state/cache/pkgcache.bin" -o Dir::Cache::srcpkgcache="$state/cache/srcpkgcache.bin" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}

# Prints "name version" for every source package: the cache key's part that
# says which sources a prefix was built from.
source_versions() {
  for pkg in "${SOURCES[@]}"; do
    printf '%s %s\n' "$pkg" "$(apt_private showsrc "$pkg" 2>/dev/null | awk '/^Version:/ {print $2; exit}')"
  done
}

if [[ ${1:-} == --versions ]]; then
  WORK=$2
  apt_private update >/dev/null
  source_versions
  exit 0
fi

unpack() {
  local pkg=$1 dir=$WORK/src/$1
  if [[ ! -d $dir ]]; then
    mkdir -p "$WORK/dl/$pkg" "$WORK/src"
    (cd "$WORK/dl/$pkg" && apt_private source --download-only "$pkg" >/dev/null)
    dpkg-source --no-check -x "$WORK"/dl/"$pkg"/*.dsc "$dir" >/dev/null
  fi
  echo "$dir"
}

# A copy of PKG's source with our patches (web/prefix/PKG-*.patch) applied,
# made afresh each time so the unpacked original stays as Debian ships it.
patched() {
  local pkg=$1 src dir=$WORK/src/$1+patched
  src=$(unpack "$pkg")
  rm -rf "$dir"
  cp -a "$src" "$dir"
  for patch in "$PATCHES/$pkg"-*.patch; do
    patch -d "$dir" -p1 --quiet --forward < "$patch" >&2
  done
  echo "$dir"
}

STAGE=$PREFIX
CMAKE_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$STAGE" -DCMAKE_PREFIX_PATH="$STAGE"
  -DCMAKE_FIND_ROOT_PATH="$STAGE" -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_LIBDIR=lib
  -DCMAKE_C_FLAGS="$OPT" -DCMAKE_CXX_FLAGS="$OPT"
  # emcmake's own emulator flag makes Node 20 exit 9, which every try_run would take as its answer.
  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch")

cmake_build() {
  local pkg=$1 src=$2
  shift 2
  local build=$WORK/build/$pkg
  rm -rf "$build"
  echo "web-prefix: $pkg"
  emcmake cmake -S "$src" -B "$build" "${CMAKE_COMMON[@]}" "$@" > "$WORK/log-$pkg.txt" 2>&1 \
    && cmake --build "$build" -j"$JOBS" >> "$WORK/log-$pkg.txt" 2>&1 \
    && cmake --install "$build" >> "$WORK/log-$pkg.txt" 2>&1 \
    || { echo "web-prefix: $pkg failed, see $WORK/log-$pkg.txt" >&2; tail -30 "$WORK/log-$pkg.txt" >&2; exit 1; }
}

build_zlib() {
  local src
  src=$(unpack zlib)
  echo "web-prefix: zlib"
  (cd "$src" && make distclean >/dev/null 2>&1 || true
   cd "$src" && CFLAGS="$OPT" emconfigure ./configure --static --prefix="$STAGE" && emmake make -j"$JOBS" libz.a && emmake make install) \
    > "$WORK/log-zlib.txt" 2>&1 || { echo "web-prefix: zlib failed, see $WORK/log-zlib.txt" >&2; exit 1; }
}

# This version has only a Makefile, whose install also wants its programs.
build_libdeflate() {
  local src version
  src=$(unpack libdeflate)
  echo "web-prefix: libdeflate"
  (cd "$src" && make clean >/dev/null 2>&1; make -j"$JOBS" CC=emcc AR=emar CFLAGS="$OPT" libdeflate.a) \
    > "$WORK/log-libdeflate.txt" 2>&1 || { echo "web-prefix: libdeflate failed, see $WORK/log-libdeflate.txt" >&2; exit 1; }
  version=$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[[:space:]]*"\(.*\)"/\1/p' "$src/libdeflate.h")
  install -D -m644 "$src/libdeflate.a" "$STAGE/lib/libdeflate.a"
  install -D -m644 "$src/libdeflate.h" "$STAGE/include/libdeflate.h"
  mkdir -p "$STAGE/lib/pkgconfig"
  sed -e "s|@PREFIX@|$STAGE|" -e "s|@LIBDIR@|$STAGE/lib|" -e "s|@INCDIR@|$STAGE/include|" -e "s|@VERSION@|$version|" \
    "$src/libdeflate.pc.in" > "$STAGE/lib/pkgconfig/libdeflate.pc"
}

# The source is the whole tree: its amalgamation is generated natively (tclsh)
# and compiled as one file, as Debian's own build does. Connections lock
# exclusively by default: a page's file system cannot share a memory map with
# its file, so the WAL's shared-memory index would not be what the next load
# reads; held exclusively, SQLite keeps that index on the heap and rebuilds it
# from the WAL at open. A page (one tab, one connection) is the store's only user.
build_sqlite() {
  local src build=$WORK/build/sqlite3
  src=$(unpack sqlite3)
  echo "web-prefix: sqlite3"
  rm -rf "$build" && mkdir -p "$build"
  (cd "$build" && "$src/configure" --disable-tcl && make sqlite3.c \
   && emcc $OPT -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 \
   && emar rcs libsqlite3.a sqlite3.o) > "$WORK/log-sqlite3.txt" 2>&1 \
    || { echo "web-prefix: sqlite3 failed, see $WORK/log-sqlite3.txt" >&2; exit 1; }
  install -D -m644 "$build/libsqlite3.a" "$STAGE/lib/libsqlite3.a"
  install -D -m644 "$build/sqlite3.h" "$STAGE/include/sqlite3.h"
  install -D -m644 "$build/sqlite3ext.h" "$STAGE/include/sqlite3ext.h"
}

# step NAME COMMAND...: runs one library's build unless it finished before.
step() {
  local name=$1
  shift
  [[ -f $STAGE/.built-$name ]] && return 0
  "$@"
  touch "$STAGE/.built-$name"
}

main() {
  mkdir -p "$WORK" "$STAGE"
  apt_private update >/dev/null
  step zlib build_zlib
  step libpng1.6 cmake_build libpng1.6 "$(unpack libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON
  step libdeflate build_libdeflate
  step freetype cmake_build freetype "$(unpack freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
  step libsdl2 cmake_build libsdl2 "$(patched libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
  step libsdl2-image cmake_build libsdl2-image "$(unpack libsdl2-image)" -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
  step libsdl2-ttf cmake_build libsdl2-ttf "$(unpack libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  step libogg cmake_build libogg "$(unpack libogg)" -DINSTALL_DOCS=OFF
  step libvorbis cmake_build libvorbis "$(unpack libvorbis)"
  step libsdl2-mixer cmake_build libsdl2-mixer "$(unpack libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF
  step sqlite3 build_sqlite
  step libjsoncpp cmake_build libjsoncpp "$(unpack libjsoncpp)" -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
    -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON
  step pugixml cmake_build pugixml "$(unpack pugixml)" -DPUGIXML_BUILD_TESTS=OFF
  touch "$PREFIX/.complete"
  echo "web-prefix: done, $(du -sh "$PREFIX" | cut -f1) in $PREFIX"
}

main
