#!/usr/bin/env bash
# Builds the game's libraries for the web (Emscripten) from Debian's source packages into a prefix
# with pkg-config files. Emscripten's own ports download their sources at build time, which this
# machine cannot do; Debian's source packages are reachable and are the versions the desktop build uses.
#
# The prefix lives in a cache keyed by the Emscripten version, the source package versions and this
# script, so a second run (or another clone) reuses it; a package already built is skipped, so an
# interrupted run resumes. build-web-deps/prefix in the source tree links to it (CMake's web preset
# looks there). Prints the prefix as its last line.
#
#   FL_WEB_DEPS_CACHE  the cache folder (default: $XDG_CACHE_HOME or ~/.cache, then flightlines/web-deps)
#   FL_JOBS            parallel compile jobs (default: nproc, at most 5)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
script="$root/scripts/web-deps.sh"

log() { echo "web-deps: $*" >&2; }
die() { log "error: $*"; exit 1; }

bash "$root/scripts/web-install.sh" >&2

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

jobs="${FL_JOBS:-$(nproc)}"
[ "$jobs" -gt 5 ] && [ -z "${FL_JOBS:-}" ] && jobs=5

# --- deb-src lines for the archives this machine already uses -------------------------------------
# apt-get source needs a Sources index. Where none is configured, the deb entries are copied as
# deb-src into a file of our own (rewritten only when its content changes, so reruns are quiet).
ensure_deb_src() {
  if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then return; fi
  local out=/etc/apt/sources.list.d/flightlines-web-src.sources
  local outlist=/etc/apt/sources.list.d/flightlines-web-src.list
  local tmp tmplist
  tmp="$(mktemp)"
  tmplist="$(mktemp)"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    [ "$f" = "$out" ] && continue
    # Only stanzas of type deb are copied; each keeps its URIs, suites, components and keyring.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         { if ($0 ~ /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/) {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print } }' "$f" >> "$tmp"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    [ "$f" = "$outlist" ] && continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$tmplist"
  done
  [ -s "$tmp" ] || [ -s "$tmplist" ] || die "no deb entries found in /etc/apt to copy as deb-src"
  if [ -s "$tmp" ] && ! cmp -s "$tmp" "$out" 2>/dev/null; then $SUDO install -m 644 "$tmp" "$out"; fi
  if [ -s "$tmplist" ] && ! cmp -s "$tmplist" "$outlist" 2>/dev/null; then $SUDO install -m 644 "$tmplist" "$outlist"; fi
  rm -f "$tmp" "$tmplist"
  log "added deb-src entries; updating the package lists"
  $SUDO apt-get update -q >&2
}

# The newest version of a source package the archive offers; apt-get source is asked for exactly it.
src_version() {
  local best="" v
  while read -r v; do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best="$v"; fi
  done < <(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p')
  echo "$best"
}

ensure_deb_src

sources=(libsdl2 libsdl2-mixer libsdl2-ttf freetype bullet sqlite3 nlohmann-json3 libstb)
declare -A version
for s in "${sources[@]}"; do
  v="$(src_version "$s")"
  if [ -z "$v" ]; then
    $SUDO apt-get update -q >&2
    v="$(src_version "$s")"
  fi
  [ -n "$v" ] || die "no source package $s in the configured archives"
  version[$s]="$v"
done

emver="$(emcc --version 2>/dev/null | head -1)"
[ -n "$emver" ] || die "emcc does not run"
key="$( { echo "$emver"; for s in "${sources[@]}"; do echo "$s=${version[$s]}"; done; cat "$script"; } |
        sha256sum | cut -c1-16)"
cache="${FL_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/flightlines/web-deps}"
base="$cache/$key"
prefix="$base/prefix"
stamps="$prefix/.built"
mkdir -p "$stamps" "$base/src" "$base/build"

# Only what is in the prefix is seen: never the desktop's own .pc files.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_PATH=""
export EM_PKG_CONFIG_LIBDIR="$PKG_CONFIG_LIBDIR"
export EM_PKG_CONFIG_PATH=""
opt="-O3"

# Unpacks a source package (Debian patches applied) into src/ and prints its folder.
fetch() {
  local s="$1" v="${version[$1]}"
  local dir="$base/src/$s"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$base/src/$s.dl"
    mkdir -p "$base/src/$s.dl"
    log "fetching source $s $v"
    (cd "$base/src/$s.dl" && apt-get source -q "$s=$v" >&2) || die "apt-get source $s=$v failed"
    local unpacked
    unpacked="$(find "$base/src/$s.dl" -mindepth 1 -maxdepth 1 -type d | head -1)"
    [ -n "$unpacked" ] || die "apt-get source $s left no folder"
    mv "$unpacked" "$dir"
    rm -rf "$base/src/$s.dl"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

cmake_build() {  # name srcdir [cmake args...]
  local name="$1" src="$2"
  shift 2
  local b="$base/build/$name"
  rm -rf "$b"
  emcmake cmake -S "$src" -B "$b" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$opt -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$opt -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW -Wno-dev "$@" >&2
  cmake --build "$b" -j "$jobs" >&2
  cmake --install "$b" >&2
  rm -rf "$b"
}

built() { [ -f "$stamps/$1" ]; }
mark() { did=1; echo "${version[$1]}" > "$stamps/$1"; rm -rf "$base/src/$1"; log "$1 ${version[$1]} built"; }

started=$SECONDS
did=0

if ! built libsdl2; then
  src="$(fetch libsdl2)"
  # Threads stay off: a threaded build needs SharedArrayBuffer and its page headers.
  cmake_build libsdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL2_DISABLE_SDL2MAIN=OFF
  mark libsdl2
fi

if ! built libsdl2-mixer; then
  src="$(fetch libsdl2-mixer)"
  # The game's sounds are WAVs: every other decoder stays out.
  cmake_build libsdl2-mixer "$src" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_OGG=OFF -DSDL2MIXER_WAVPACK=OFF
  mark libsdl2-mixer
fi

if ! built freetype; then
  src="$(fetch freetype)"
  cmake_build freetype "$src" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  mark freetype
fi

if ! built libsdl2-ttf; then
  src="$(fetch libsdl2-ttf)"
  cmake_build libsdl2-ttf "$src" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DFREETYPE_DIR="$prefix"
  mark libsdl2-ttf
fi

if ! built bullet; then
  src="$(fetch bullet)"
  # Single precision, as the desktop package is built.
  cmake_build bullet "$src" -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DUSE_DOUBLE_PRECISION=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
    -DINSTALL_CMAKE_FILES=OFF -DBUILD_BULLET3=OFF
  mark bullet
fi

if ! built sqlite3; then
  src="$(fetch sqlite3)"
  # The source package holds the split sources, not the amalgamation: a native configure makes
  # sqlite3.c (its generators run on the build machine), then emcc compiles that one file.
  gen="$base/build/sqlite3-gen"
  rm -rf "$gen"
  mkdir -p "$gen"
  (cd "$gen" && "$src/configure" --disable-tcl >&2 && make -j "$jobs" sqlite3.c >&2)
  out="$base/build/sqlite3-web"
  rm -rf "$out"
  mkdir -p "$out"
  # No threads in the page, no extension loading (no dlopen there).
  emcc $opt -DNDEBUG -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_ENABLE_FTS5 \
    -c "$gen/sqlite3.c" -o "$out/sqlite3.o" >&2
  emar rcs "$out/libsqlite3.a" "$out/sqlite3.o"
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
  cp "$out/libsqlite3.a" "$prefix/lib/"
  cp "$gen/sqlite3.h" "$gen/sqlite3ext.h" "$prefix/include/"
  v="$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$gen/sqlite3.h")"
  cat > "$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine (Emscripten build)
Version: $v
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
  rm -rf "$gen" "$out"
  mark sqlite3
fi

if ! built nlohmann-json3; then
  src="$(fetch nlohmann-json3)"
  cmake_build nlohmann-json3 "$src" -DJSON_BuildTests=OFF -DJSON_Install=ON -DJSON_MultipleHeaders=OFF
  mark nlohmann-json3
fi

if ! built libstb; then
  src="$(fetch libstb)"
  mkdir -p "$prefix/include/stb"
  cp "$src"/stb_*.h "$prefix/include/stb/"
  mark libstb
fi

# SDL2_mixer and SDL2_ttf write a .pc file for shared builds only; the static ones get theirs here,
# with their dependencies as plain requirements so a static link pulls them in.
write_sdl_pc() {  # name description version requires
  cat > "$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
exec_prefix=\${prefix}
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $2 (Emscripten build)
Version: $3
Requires: $4
Libs: -L\${libdir} -l$1
Cflags: -I\${includedir}/SDL2
EOF
}
write_sdl_pc SDL2_mixer "mixer library for SDL" "${version[libsdl2-mixer]%%+*}" "sdl2"
write_sdl_pc SDL2_ttf "ttf library for SDL with FreeType 2 support" "${version[libsdl2-ttf]%%+*}" "sdl2 freetype2"

for pc in sdl2 SDL2_mixer SDL2_ttf freetype2 bullet sqlite3 nlohmann_json; do
  pkg-config --exists "$pc" || die "$pc.pc is missing from $prefix"
done

mkdir -p "$root/build-web-deps"
ln -sfn "$prefix" "$root/build-web-deps/prefix"
if [ "$did" = 1 ]; then log "built in $((SECONDS - started)) s"; else log "all dependencies cached"; fi
log "prefix: $prefix"
echo "$prefix"
