#!/usr/bin/env bash
# Checks the release: builds the 32-bit zip and installer (what we ship) and
# looks inside them, then builds the same installer for x86_64 and runs it
# silently under wine64 (32-bit programs cannot run on this machine): it must
# install the files, the Start-menu shortcuts and the uninstall entry, and
# its uninstaller must remove all of them again.
# Needs WINEPREFIX (and DISPLAY) set up by the caller.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source "$root/scripts/wine-env.sh"
: "${WINEPREFIX:?WINEPREFIX must be set}"
export WINEDEBUG=${WINEDEBUG:--all}

fail() { echo "test-release: $*" >&2; exit 1; }

# release.sh also refuses a player over its size limit.
built=$("$root/scripts/release.sh") || fail "the release could not be built"
mapfile -t made <<<"$built"
zip=${made[0]} setup=${made[1]:-}
[ -f "$setup" ] || fail "no installer"
listing=$(unzip -Z1 "$zip") || fail "cannot read $zip"
for f in lmv.exe Help.chm Readme.txt; do
  grep -q "/$f\$" <<<"$listing" || fail "$f is missing from $zip"
done
echo "release: $zip and $setup hold lmv.exe, Help.chm and Readme.txt"
echo "release: the player lmv.exe carries is $(stat -c %s build/win32/player/LumiverPlayer.exe) bytes (at most 1048576)"

out=$root/build/release-test
built=$("$root/scripts/release.sh" --arch amd64 --out "$out") || fail "the x86_64 release could not be built"
mapfile -t made64 <<<"$built"
setup64=${made64[1]:-}
[ -f "$setup64" ] || fail "no x86_64 installer"

lmv_ensure_wineprefix
dir='C:\LumiverTest'
unix_dir=$WINEPREFIX/drive_c/LumiverTest
menu=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Лумивер
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumiver'
rm -rf "$unix_dir"

timeout 120 "$LMV_WINE64" "$setup64" /S /CurrentUser /D="$dir" || fail "the installer failed"
for f in lmv.exe Help.chm Readme.txt Uninstall.exe; do
  [ -f "$unix_dir/$f" ] || fail "$f was not installed"
done
cmp -s "$unix_dir/lmv.exe" "$root/build/win64/maker/lmv.exe" || fail "the installed lmv.exe differs from the build"
[ "$(ls "$menu"/*.lnk 2>/dev/null | wc -l)" = 3 ] || fail "the Start-menu shortcuts are missing"
timeout 30 "$LMV_WINE64" reg query "$key" >/dev/null 2>&1 || fail "no uninstall entry"
echo "release: the installer put the files, 3 shortcuts and the uninstall entry in place"

# The uninstaller copies itself away and returns at once; wait for it.
timeout 60 "$LMV_WINE64" "$unix_dir/Uninstall.exe" /S || fail "the uninstaller failed"
for _ in $(seq 1 300); do
  [ -e "$unix_dir" ] || break
  sleep 0.1
done
"$LMV_WINESERVER" -w
[ -e "$unix_dir" ] && fail "the uninstaller left $(ls -A "$unix_dir")"
[ -e "$menu" ] && fail "the uninstaller left the Start-menu folder"
timeout 30 "$LMV_WINE64" reg query "$key" >/dev/null 2>&1 && fail "the uninstall entry is still there"
echo "release: the uninstaller removed everything it installed"
