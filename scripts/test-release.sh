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
shipped=(lmv.exe Help.chm Help-en.chm Readme.txt Readme-en.txt)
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
dir='C:\LumiverTest'
unix_dir=$WINEPREFIX/drive_c/LumiverTest
programs=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumiver'

# Once on a Russian and once on an English Windows (wine takes the user's
# interface language from the locale): the Start-menu folder and its
# shortcuts are named in that language, and the help shortcut opens the help
# of that language.
for run in "ru_RU.UTF-8 Лумивер Справка Help.chm" "en_US.UTF-8 Lumiver Help Help-en.chm"; do
  read -r locale folder help_name help_file <<<"$run"
  menu=$programs/$folder
  rm -rf "$unix_dir"
  export LC_ALL=$locale
  timeout 120 "$LMV_WINE64" "$setup64" /S /CurrentUser /D="$dir" || fail "the installer failed ($locale)"
  for f in "${shipped[@]}" Uninstall.exe; do
    [ -f "$unix_dir/$f" ] || fail "$f was not installed ($locale)"
  done
  cmp -s "$unix_dir/lmv.exe" "$root/build/win64/maker/lmv.exe" || fail "the installed lmv.exe differs from the build"
  [ "$(ls "$menu"/*.lnk 2>/dev/null | wc -l)" = 3 ] || fail "the Start-menu shortcuts are missing from $folder ($locale)"
  [ -f "$menu/$help_name.lnk" ] || fail "no shortcut $help_name.lnk ($locale)"
  grep -qa "$help_file" "$menu/$help_name.lnk" || fail "$help_name.lnk does not open $help_file ($locale)"
  timeout 30 "$LMV_WINE64" reg query "$key" >/dev/null 2>&1 || fail "no uninstall entry ($locale)"
  echo "release: the installer put the files, 3 shortcuts in \"$folder\" and the uninstall entry in place ($locale)"

  # The uninstaller copies itself away and returns at once; wait for it.
  timeout 60 "$LMV_WINE64" "$unix_dir/Uninstall.exe" /S || fail "the uninstaller failed ($locale)"
  for _ in $(seq 1 300); do
    [ -e "$unix_dir" ] || break
    sleep 0.1
  done
  "$LMV_WINESERVER" -w
  [ -e "$unix_dir" ] && fail "the uninstaller left $(ls -A "$unix_dir") ($locale)"
  [ -e "$menu" ] && fail "the uninstaller left the Start-menu folder ($locale)"
  timeout 30 "$LMV_WINE64" reg query "$key" >/dev/null 2>&1 && fail "the uninstall entry is still there ($locale)"
  echo "release: the uninstaller removed everything it installed ($locale)"
done
