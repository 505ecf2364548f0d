#!/usr/bin/env bash
# Installs the Debian packages the web build needs on top of the desktop ones: the Emscripten
# compiler and what builds the dependencies from Debian's source packages. Kept apart from
# install-deps.sh so the desktop build does not pay for it. Idempotent; needs root (or sudo).
set -euo pipefail

packages=(
  emscripten dpkg-dev xz-utils
  build-essential cmake ninja-build pkg-config make tcl
  nodejs
)

. "$(dirname "$0")/lib/apt-install.sh"
apt_install_missing web-install "${packages[@]}"
