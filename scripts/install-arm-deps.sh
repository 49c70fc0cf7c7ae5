#!/usr/bin/env bash
# Installs what the ARM cross builds need: Debian's cross compilers, qemu-user,
# and the target architectures' own libraries from Debian's multiarch
# packages. Usage: install-arm-deps.sh [arm64] [armhf] (both by default).
# Idempotent: architectures and packages already present are skipped.
#
# libsdl2-mixer-dev cannot be installed for arm64 (its fluidsynth -dev
# dependency is broken there), so only the runtime library is taken for the
# targets; the header comes from the host's libsdl2-mixer-dev (install-deps.sh),
# see cmake/CrossMixer.cmake. A target's packages must have the host's exact
# versions, so apt may upgrade host packages (libc6, the JDK) to match.
set -euo pipefail

ARCHES=("$@")
if ((${#ARCHES[@]} == 0)); then ARCHES=(arm64 armhf); fi

declare -A CROSS_COMPILER=([arm64]=g++-aarch64-linux-gnu [armhf]=g++-arm-linux-gnueabihf)
TARGET_PACKAGES=(
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-2.0-0 libpng-dev libdeflate-dev
  libjsoncpp-dev libpugixml-dev libsqlite3-dev libgtest-dev libgmock-dev
  openjdk-17-jre-headless
)

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
APT=($SUDO apt-get -o DPkg::Lock::Timeout=900 -q)
export DEBIAN_FRONTEND=noninteractive

wanted=(qemu-user)
new_arch=0
for arch in "${ARCHES[@]}"; do
  if [[ -z "${CROSS_COMPILER[$arch]:-}" ]]; then
    echo "install-arm-deps: unknown architecture $arch (arm64 or armhf)" >&2
    exit 2
  fi
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    $SUDO dpkg --add-architecture "$arch"
    new_arch=1
  fi
  wanted+=("${CROSS_COMPILER[$arch]}")
  for p in "${TARGET_PACKAGES[@]}"; do wanted+=("$p:$arch"); done
done

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0 && new_arch == 0)); then
  echo "install-arm-deps: everything is present"
  exit 0
fi
echo "install-arm-deps: installing ${missing[*]}"
"${APT[@]}" update -qq
"${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
