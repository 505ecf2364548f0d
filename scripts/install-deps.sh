#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need.
# Idempotent: only missing packages are installed. Needs root (or sudo).
set -euo pipefail

packages=(
  build-essential clang cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev
  nlohmann-json3-dev libsqlite3-dev libbullet-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev libstb-dev
  libgl1-mesa-dri libegl1 libgl1 fonts-dejavu-core
  xvfb xauth
  sqlite3 libclang-rt-14-dev
)

. "$(dirname "$0")/lib/apt-install.sh"
apt_install_missing install-deps "${packages[@]}"
