#!/usr/bin/env bash
# Builds a release a Windows user can install: the maker (which carries the
# player), the help files and a short read-me in Russian and in English, as a
# zip and as an NSIS installer.
#
#   scripts/release.sh                  32-bit release into dist/ (the one we ship)
#   scripts/release.sh --arch amd64 --out DIR
#                                       the same from the x86_64 build (what the
#                                       tests install under wine64)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
arch=x86
out=$root/dist
while [ $# -gt 0 ]; do
  case $1 in
    --arch) arch=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: release.sh [--arch x86|amd64] [--out DIR]" >&2; exit 2 ;;
  esac
done
case $arch in
  x86) preset=win32 ;;
  amd64) preset=win64 ;;
  *) echo "release.sh: unknown architecture $arch" >&2; exit 2 ;;
esac
version=$(sed -n 's/^project(Lumiver VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=Lumiver-$version

"$root/scripts/setup.sh" >/dev/null
# The addresses the maker opens come from the environment when given there
# (LMV_WEB_SITE, LMV_SUPPORT_MAIL, LMV_UPDATE_URL, LMV_DOWNLOAD_URL); the
# build keeps them until they are given again.
addresses=()
for a in LMV_WEB_SITE LMV_SUPPORT_MAIL LMV_UPDATE_URL LMV_DOWNLOAD_URL; do
  [ -n "${!a:-}" ] && addresses+=("-D$a=${!a}")
done
cmake --preset "$preset" "${addresses[@]}" >/dev/null
cmake --build --preset "$preset" --target lmv >/dev/null

stage=$out/$name
rm -rf "${stage:?}"
mkdir -p "$stage"
cp "build/$preset/maker/lmv.exe" "$stage/"

# Every slideshow the maker builds starts with the player it carries: the
# 32-bit one, shipped, stays within 1.0 MB (docs/BENCHMARKS.md, "Program
# sizes", says what it is made of). The x86_64 build keeps its symbols.
player_limit=1048576
player=build/$preset/player/LumiverPlayer.exe
if [ "$arch" = x86 ]; then
  size=$(stat -c %s "$player")
  if [ "$size" -gt "$player_limit" ]; then
    echo "release.sh: the player is $size bytes, more than $player_limit (1.0 MB); every slideshow carries it" >&2
    exit 1
  fi
  # The limit holds for what ships: the maker carries these very bytes.
  python3 -c 'import sys; sys.exit(open(sys.argv[1], "rb").read() not in open(sys.argv[2], "rb").read())' \
    "$player" "$stage/lmv.exe" || { echo "release.sh: lmv.exe does not carry $player" >&2; exit 1; }
fi
"$root/scripts/build-help.sh" "$stage" >/dev/null
# Notepad on every Windows reads UTF-8 with a byte-order mark and CR LF.
for readme in Readme.txt Readme-en.txt; do
  { printf '\xEF\xBB\xBF'; sed 's/$/\r/' "installer/$readme"; } > "$stage/$readme"
done
cp maker/res/lmv.ico "$stage/lmv.ico"

rm -f "$out/$name.zip"
(cd "$out" && zip -qr "$name.zip" "$name" -x "$name/lmv.ico")

suffix=""
[ "$arch" = amd64 ] && suffix=-x64
makensis -V2 -INPUTCHARSET UTF8 -DARCH="$arch" -DVERSION="$version" -DSOURCE="$stage" \
  -DOUTFILE="$out/$name-setup$suffix.exe" installer/Lumiver.nsi
rm -f "$stage/lmv.ico"
echo "$out/$name.zip"
echo "$out/$name-setup$suffix.exe"
