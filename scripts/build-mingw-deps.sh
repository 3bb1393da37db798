#!/usr/bin/env bash
# Cross-builds zlib, libpng and libjpeg-turbo for the MinGW-w64 targets from
# Debian's source packages, as static libraries, into the dependency cache
# (outside the work tree). A library is rebuilt only when its cache entry is
# missing or Debian's source version has changed.
#
# Every function and datum of the libraries is a section of its own, so that
# the programs' link drops what they do not call (--gc-sections): the player
# carries the JPEG and PNG decoders, not the encoders beside them. On i686 the
# C code carries no unwind tables: each object's .eh_frame would keep all its
# functions alive, and nothing unwinds through these libraries (their errors
# return by longjmp, which on i686 needs no tables). On x86_64 longjmp unwinds
# with the tables, so they stay there.
#
#   build-mingw-deps.sh [TRIPLET...]   default: x86_64-w64-mingw32 i686-w64-mingw32
#   LMV_CACHE   cache root (default: ~/.cache/lumiver)
set -euo pipefail
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(x86_64-w64-mingw32 i686-w64-mingw32)
cache=${LMV_CACHE:-$HOME/.cache/lumiver}
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$cache/src"
# The libraries of each way of building them go to a folder of their own,
# "mingw-<recipe>" (cmake/mingw-toolchain.cmake names the same folder): a
# change of the build flags then makes a new cache beside the old one, which
# a work tree of an older revision keeps using.
recipe=r4

cflags() { # $1 triplet -> the C flags of the libraries
  # Their few printf and scanf calls (libjpeg's messages and its JPEGMEM
  # setting) go to the C runtime DLL rather than MinGW's own copies, whose
  # scanf alone brings 30 KB of number parsing into the player.
  local f="-ffunction-sections -fdata-sections -D__USE_MINGW_ANSI_STDIO=0"
  [ "$1" = i686-w64-mingw32 ] && f+=" -fno-asynchronous-unwind-tables"
  echo "$f"
}

source_versions() { # every source version apt knows for a package, newest first
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -u | {
    mapfile -t vs
    # insertion sort with dpkg's own version ordering
    for ((i = 1; i < ${#vs[@]}; i++)); do
      v=${vs[i]}; j=$((i - 1))
      while ((j >= 0)) && dpkg --compare-versions "${vs[j]}" lt "$v"; do
        vs[j + 1]=${vs[j]}; j=$((j - 1))
      done
      vs[j + 1]=$v
    done
    printf '%s\n' "${vs[@]}"
  }
}

fetch_source() { # $1 package, $2 version -> unpacks into the cache; fails if the archive lacks it
  local pkg=$1 ver=$2 dir="$cache/src/$1_$2"
  [ -f "$dir/.unpacked" ] && return 0
  rm -rf "$dir"; mkdir -p "$dir"
  if ! (cd "$dir" && apt-get source -q "$pkg=$ver" >/dev/null 2>&1); then
    rm -rf "$dir"; return 1
  fi
  touch "$dir/.unpacked"
}

source_dir() { # $1 package, $2 version -> the unpacked tree
  local d
  d=$(find "$cache/src/$1_$2" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$d" ] && [ -f "$d/CMakeLists.txt" ] || { echo "build-mingw-deps: no source tree for $1 $2" >&2; return 1; }
  echo "$d"
}

build_zlib() { # $1 triplet, $2 source dir, $3 prefix; zlib is a handful of C files
  local b f; b=$(mktemp -d)
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
           inflate inftrees trees uncompr zutil; do
    # shellcheck disable=SC2046
    "$1-gcc-posix" -O2 $(cflags "$1") -I"$2" -c "$2/$f.c" -o "$b/$f.o"
  done
  "$1-ar" rcs "$b/libz.a" "$b"/*.o
  mkdir -p "$3/include" "$3/lib"
  cp "$2/zlib.h" "$2/zconf.h" "$3/include/"
  cp "$b/libz.a" "$3/lib/"
  rm -rf "$b"
}

cmake_cross() { # $1 triplet, $2 source dir, $3 prefix, rest: cmake options
  local t=$1 src=$2 prefix=$3; shift 3
  local b; b=$(mktemp -d)
  local proc=x86_64; [ "$t" = i686-w64-mingw32 ] && proc=i686
  cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR="$proc" \
    -DCMAKE_C_COMPILER="$t-gcc-posix" -DCMAKE_CXX_COMPILER="$t-g++-posix" \
    -DCMAKE_RC_COMPILER="$t-windres" -DCMAKE_C_FLAGS="$(cflags "$t")" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
  cmake --build "$b" -j"$jobs" >&2
  cmake --install "$b" >&2
  rm -rf "$b"
}

# libpng reads no ancillary chunk but tRNS and does none of the read
# transforms the decoder (codec/Png.cpp) does not ask for: the colour-space
# and gamma chunks, the text chunks and the rest only describe the picture,
# and without them they are passed over as unknown chunks. Writing stays
# whole (the Windows tests write their PNG pictures with this library).
build_libpng() {
  local dfa; dfa=$(mktemp --suffix=.dfa)
  {
    for c in bKGD cHRM eXIf gAMA hIST iCCP iTXt oFFs pCAL pHYs sBIT sCAL sPLT sRGB tEXt tIME zTXt; do
      echo "option READ_$c off"
    done
    for o in GAMMA ALPHA_MODE BACKGROUND RGB_TO_GRAY QUANTIZE SHIFT SWAP SWAP_ALPHA INVERT INVERT_ALPHA \
             PACK PACKSWAP STRIP_16_TO_8 EXPAND_16 USER_TRANSFORM USER_CHUNKS; do
      echo "option READ_$o off"
    done
  } > "$dfa"
  cmake_cross "$1" "$2" "$3" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF -DSKIP_INSTALL_PROGRAMS=ON \
    -DZLIB_INCLUDE_DIR="$3/include" -DZLIB_LIBRARY="$3/lib/libz.a" -DDFA_XTRA="$dfa"
  rm -f "$dfa"
}

# libjpeg-turbo without colour quantization (for palette displays) and the
# floating-point inverse DCT, which the decoder never asks for; a copy of the
# sources is built, with jmorecfg.h saying so.
build_libjpeg() {
  local copy; copy=$(mktemp -d)
  cp -r "$2/." "$copy"
  sed -i -e 's/^#define QUANT_1PASS_SUPPORTED/#undef QUANT_1PASS_SUPPORTED/' \
    -e 's/^#define QUANT_2PASS_SUPPORTED/#undef QUANT_2PASS_SUPPORTED/' \
    -e 's/^#define DCT_FLOAT_SUPPORTED/#undef DCT_FLOAT_SUPPORTED/' "$copy/jmorecfg.h"
  cmake_cross "$1" "$copy" "$3" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DREQUIRE_SIMD=ON
  rm -rf "$copy"
}

for pkg in zlib libpng1.6 libjpeg-turbo; do
  mapfile -t versions < <(source_versions "$pkg")
  if [ ${#versions[@]} = 0 ]; then
    echo "build-mingw-deps: no source package '$pkg' (is a deb-src entry configured? run scripts/setup.sh)" >&2
    exit 1
  fi
  # The newest version the archive can actually deliver; a version already built
  # counts as deliverable, so a warm cache needs no download at all.
  ver=""
  for v in "${versions[@]}"; do
    built=1
    for t in "${targets[@]}"; do
      [ "$(cat "$cache/mingw-$recipe/$t/.built-$pkg" 2>/dev/null)" = "$v" ] || built=0
    done
    [ $built = 1 ] && { ver=$v; break; }
    # Versions the archive could not deliver before are not asked for again.
    grep -qxF "$pkg=$v" "$cache/src/unavailable" 2>/dev/null && continue
    if fetch_source "$pkg" "$v"; then ver=$v; break; fi
    echo "$pkg=$v" >> "$cache/src/unavailable"
    echo "build-mingw-deps: $pkg $v is not downloadable here, trying an older version" >&2
  done
  [ -n "$ver" ] || { echo "build-mingw-deps: no version of $pkg could be downloaded" >&2; exit 1; }
  for t in "${targets[@]}"; do
    prefix="$cache/mingw-$recipe/$t"
    stamp="$prefix/.built-$pkg"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$ver" ]; then continue; fi
    fetch_source "$pkg" "$ver"
    src=$(source_dir "$pkg" "$ver")
    echo "build-mingw-deps: $pkg $ver for $t"
    mkdir -p "$prefix"
    case $pkg in
      zlib) build_zlib "$t" "$src" "$prefix" ;;
      libpng1.6) build_libpng "$t" "$src" "$prefix" ;;
      libjpeg-turbo) build_libjpeg "$t" "$src" "$prefix" ;;
    esac
    echo "$ver" > "$stamp"
  done
done
echo "build-mingw-deps: libraries ready in $cache/mingw-$recipe"
