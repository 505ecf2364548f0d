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

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "web-install: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "web-install: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
