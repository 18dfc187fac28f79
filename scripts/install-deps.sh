#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent and non-interactive; runs `apt-get update` once, and only when
# something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libluajit-5.1-dev lua-lpeg-dev lua-cjson-dev lua-socket-dev
  libprotobuf-dev protobuf-compiler
  zlib1g-dev libssl-dev libasio-dev libcurl4-openssl-dev nlohmann-json3-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libimgui-dev
  libzip-dev libstb-dev libtweeny-dev libbullet-dev libedit-dev
  libsdl2-mixer-dev libbox2d-dev librecast-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk unicode-data nginx-light curl xvfb
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
