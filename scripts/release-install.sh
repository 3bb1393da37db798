# Installing and removing a release under wine, for the scripts that test it
# (test-release.sh, test-win32.sh): the silent installer must put the files,
# the Start-menu shortcuts and the uninstall entry in place, and its
# uninstaller must remove all of them again. Sourced after wine-env.sh; the
# caller sets up WINEPREFIX and DISPLAY and defines fail().

lmv_release_menu() {
  echo "$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Лумивер"
}
lmv_release_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumiver'

# lmv_release_install <wine loader> <setup.exe> <the lmv.exe it must install> <folder in C:\>
lmv_release_install() {
  local loader=$1 setup=$2 built=$3 dir="C:\\$4" unix_dir=$WINEPREFIX/drive_c/$4 f
  rm -rf "$unix_dir"
  timeout 300 "$loader" "$setup" /S /CurrentUser /D="$dir" || fail "the installer $(basename "$setup") failed"
  for f in lmv.exe Help.chm Readme.txt Uninstall.exe; do
    [ -f "$unix_dir/$f" ] || fail "$f was not installed"
  done
  cmp -s "$unix_dir/lmv.exe" "$built" || fail "the installed lmv.exe differs from $built"
  [ "$(ls "$(lmv_release_menu)"/*.lnk 2>/dev/null | wc -l)" = 3 ] || fail "the Start-menu shortcuts are missing"
  timeout 30 "$LMV_WINE64" reg query "$lmv_release_key" >/dev/null 2>&1 || fail "no uninstall entry"
  echo "release: $(basename "$setup") put the files, 3 shortcuts and the uninstall entry in place"
}

# lmv_release_uninstall <wine loader> <folder in C:\>
lmv_release_uninstall() {
  local loader=$1 unix_dir=$WINEPREFIX/drive_c/$2
  # The uninstaller copies itself away and returns at once; wait for it.
  timeout 120 "$loader" "$unix_dir/Uninstall.exe" /S || fail "the uninstaller failed"
  for _ in $(seq 1 600); do
    [ -e "$unix_dir" ] || break
    sleep 0.1
  done
  "$LMV_WINESERVER" -w
  [ -e "$unix_dir" ] && fail "the uninstaller left $(ls -A "$unix_dir")"
  [ -e "$(lmv_release_menu)" ] && fail "the uninstaller left the Start-menu folder"
  timeout 30 "$LMV_WINE64" reg query "$lmv_release_key" >/dev/null 2>&1 && fail "the uninstall entry is still there"
  echo "release: the uninstaller removed everything it installed"
}
