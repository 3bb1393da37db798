#!/usr/bin/env bash
# Installs what building and testing Lumiver needs on Debian 12, then builds the
# MinGW copies of zlib, libpng and libjpeg-turbo into the dependency cache.
# emscripten builds the engine as WebAssembly for the web slideshow (the web
# preset); Chromium runs the web page's tests. The 32-bit programs (the
# release is i686) run under wine32, whose i386 code qemu's user-mode
# emulation runs (scripts/binfmt-i386.sh registers it with the kernel).
# Safe to run again: it installs only what is missing and rebuilds a library only
# when its cache entry is missing or its Debian version changed.
#
#   setup.sh           everything the test command needs
#   setup.sh --maker   only what building and starting the maker needs (x86_64)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The maker under wine64, its help file, the web page it carries (emscripten),
# and a virtual display with screenshots.
maker_packages=(
  cmake ninja-build ca-certificates dpkg-dev
  g++-mingw-w64-x86-64-posix nasm googletest
  wine64 fonts-wine xvfb xauth x11-utils imagemagick fp-utils
  emscripten
)
packages=(
  "${maker_packages[@]}"
  build-essential pkg-config git
  g++-mingw-w64-i686-posix
  libgtest-dev libbenchmark-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libssl-dev
  clang-14 libclang-rt-14-dev
  nsis zip unzip python3 locales
  chromium
  ffmpeg  # encodes the test music (MP3, ADPCM, WMA)
)
mingw_targets=(x86_64-w64-mingw32 i686-w64-mingw32)
# wine32 and the i386 X libraries it opens; GnuTLS carries wine's CNG ciphers
# (the sealed pictures of a show with a password). Not the "wine" package:
# with wine32 present its wrapper sends every program, 64-bit ones too,
# through qemu; the scripts call the wine64 and wine loaders directly.
win32_packages=(
  wine32:i386 libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386
  libxfixes3:i386 libxinerama1:i386 libxcomposite1:i386 libgnutls30:i386
)
# qemu from bookworm-backports: bookworm's own qemu 7.2 ignores wine's
# address-space hints and needs a minute or more to start each program.
qemu_min_version=1:9
# npm for the browser tests' packages, unless a Node.js with its own npm is there.
command -v npm >/dev/null || packages+=(npm)
win32=1
if [ "${1:-}" = --maker ]; then
  packages=("${maker_packages[@]}")
  mingw_targets=(x86_64-w64-mingw32)
  win32=0
fi

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "setup: need root to run: $*" >&2; exit 1; fi
}

need_update=0
if [ $win32 = 1 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
    need_update=1
  fi
  packages+=("${win32_packages[@]}")
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

qemu_old=0
if [ $win32 = 1 ]; then
  if ! installed qemu-user ||
     ! dpkg --compare-versions "$(dpkg-query -W -f='${Version}' qemu-user)" ge "$qemu_min_version"; then
    qemu_old=1
  fi
  backports_list=/etc/apt/sources.list.d/lumiver-backports.sources
  if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    as_root tee "$backports_list" >/dev/null <<'BACKPORTS'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
BACKPORTS
    need_update=1
  fi
fi

# Source packages come from Debian's archive: make sure a deb-src entry exists.
src_list=/etc/apt/sources.list.d/lumiver-src.sources
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  as_root tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ] || [ $qemu_old = 1 ] ||
   ! apt-cache showsrc zlib >/dev/null 2>&1; then
  as_root apt-get update -q
fi
apt_install() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"
}
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_install "${missing[@]}"
fi
if [ $qemu_old = 1 ]; then
  echo "setup: installing qemu-user from bookworm-backports"
  apt_install -t bookworm-backports qemu-user
fi

# Some Windows tests run again under the two ANSI code pages the maker meets,
# 1251 and 1252; wine takes the code page from the locale, which must exist.
if [ "${1:-}" != --maker ]; then
  for l in ru_RU en_US; do
    locale -a | grep -qx "$l.utf8" || as_root localedef -i "$l" -f UTF-8 "$l.UTF-8"
  done
fi

# The web page's browser tests drive Chromium with puppeteer-core, at the
# version package-lock.json pins; installed again when the lock changes.
if [ "${1:-}" != --maker ]; then
  web_tests=$here/../web/tests
  if ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.lumiver-lock.json" 2>/dev/null; then
    (cd "$web_tests" && npm ci --no-audit --no-fund) || { echo "setup: npm ci in web/tests failed" >&2; exit 1; }
    cp "$web_tests/package-lock.json" "$web_tests/node_modules/.lumiver-lock.json"
  fi
fi

"$here/build-mingw-deps.sh" "${mingw_targets[@]}"

# The kernel hands 32-bit programs to qemu; lost at every reboot, so the test
# command registers it again. A machine where it cannot be had still gets
# everything else: the 32-bit tests say what is missing, and fail.
if [ $win32 = 1 ]; then
  "$here/binfmt-i386.sh" || echo "setup: 32-bit programs cannot run on this machine (see above)" >&2
fi
