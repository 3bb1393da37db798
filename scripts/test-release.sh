#!/usr/bin/env bash
# Checks the release: builds the 32-bit zip and installer (what we ship) and
# looks inside them, then builds the same installer for x86_64 and runs it
# silently under wine64: it must install the files, the Start-menu shortcuts
# and the uninstall entry, and its uninstaller must remove all of them again.
# (scripts/test-win32.sh does the same with the 32-bit installer, under wine32.)
# Needs WINEPREFIX (and DISPLAY) set up by the caller.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source "$root/scripts/wine-env.sh"
source "$root/scripts/release-install.sh"
: "${WINEPREFIX:?WINEPREFIX must be set}"
export WINEDEBUG=${WINEDEBUG:--all}

fail() { echo "test-release: $*" >&2; exit 1; }

# release.sh also refuses a player over its size limit.
built=$("$root/scripts/release.sh") || fail "the release could not be built"
mapfile -t made <<<"$built"
zip=${made[0]} setup=${made[1]:-}
[ -f "$setup" ] || fail "no installer"
listing=$(unzip -Z1 "$zip") || fail "cannot read $zip"
shipped=("${lmv_release_files[@]}")
for f in "${shipped[@]}"; do
  grep -q "/$f\$" <<<"$listing" || fail "$f is missing from $zip"
done
echo "release: $zip and $setup hold ${shipped[*]}"
echo "release: the player lmv.exe carries is $(stat -c %s build/win32/player/LumiverPlayer.exe) bytes (at most 1048576)"

out=$root/build/release-test
built=$("$root/scripts/release.sh" --arch amd64 --out "$out") || fail "the x86_64 release could not be built"
mapfile -t made64 <<<"$built"
setup64=${made64[1]:-}
[ -f "$setup64" ] || fail "no x86_64 installer"

lmv_ensure_wineprefix
# Once on a Russian and once on an English Windows: the Start-menu folder and
# its shortcuts are named in that language, and the help shortcut opens the
# help of that language.
for locale in ru_RU.UTF-8 en_US.UTF-8; do
  lmv_release_install "$LMV_WINE64" "$setup64" "$root/build/win64/maker/lmv.exe" LumiverTest "$locale"
  lmv_release_uninstall "$LMV_WINE64" LumiverTest "$locale"
done
