#!/usr/bin/env bash
# Configures and builds one preset (default: "default", RelWithDebInfo). Further arguments go to the
# build (e.g. --target flightlines). Works from any folder and leaves the caller's folder as it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-default}"
[ $# -gt 0 ] && shift
cmake -S "$root" --preset "$preset" >/dev/null
cmake --build "$root/build/$preset" -j "$(nproc)" "$@"
