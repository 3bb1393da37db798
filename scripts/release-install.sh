# Installing and removing a release under wine, for the scripts that test it
# (test-release.sh, test-win32.sh): the silent installer must put the files,
# the Start-menu shortcuts (named in the installer's language, which wine
# takes from the locale) and the uninstall entry in place, and its
# uninstaller must remove all of them again. Sourced after wine-env.sh; the
# caller sets up WINEPREFIX and DISPLAY and defines fail().

lmv_release_files=(lmv.exe Help.chm Help-en.chm Readme.txt Readme-en.txt)
lmv_release_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumiver'

# lmv_release_language <locale>: the Start-menu folder, the help shortcut's
# name and the help file it opens, in the language of that locale.
lmv_release_language() {
  case $1 in
    ru_*) release_folder=Лумивер release_help_name=Справка release_help_file=Help.chm ;;
    *) release_folder=Lumiver release_help_name=Help release_help_file=Help-en.chm ;;
  esac
}
lmv_release_menu() {
  echo "$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$release_folder"
}

# lmv_release_install <wine loader> <setup.exe> <the lmv.exe it must install> <folder in C:\> <locale>
lmv_release_install() {
  local loader=$1 setup=$2 built=$3 dir="C:\\$4" unix_dir=$WINEPREFIX/drive_c/$4 locale=$5 f menu
  lmv_release_language "$locale"
  menu=$(lmv_release_menu)
  rm -rf "$unix_dir"
  LC_ALL=$locale timeout 300 "$loader" "$setup" /S /CurrentUser /D="$dir" ||
    fail "the installer $(basename "$setup") failed ($locale)"
  for f in "${lmv_release_files[@]}" Uninstall.exe; do
    [ -f "$unix_dir/$f" ] || fail "$f was not installed ($locale)"
  done
  cmp -s "$unix_dir/lmv.exe" "$built" || fail "the installed lmv.exe differs from $built"
  [ "$(ls "$menu"/*.lnk 2>/dev/null | wc -l)" = 3 ] || fail "the Start-menu shortcuts are missing from $release_folder ($locale)"
  [ -f "$menu/$release_help_name.lnk" ] || fail "no shortcut $release_help_name.lnk ($locale)"
  grep -qa "$release_help_file" "$menu/$release_help_name.lnk" ||
    fail "$release_help_name.lnk does not open $release_help_file ($locale)"
  timeout 30 "$LMV_WINE64" reg query "$lmv_release_key" >/dev/null 2>&1 || fail "no uninstall entry ($locale)"
  echo "release: $(basename "$setup") put the files, 3 shortcuts in \"$release_folder\" and the uninstall entry in place ($locale)"
}

# lmv_release_uninstall <wine loader> <folder in C:\> <locale>
lmv_release_uninstall() {
  local loader=$1 unix_dir=$WINEPREFIX/drive_c/$2 locale=$3
  lmv_release_language "$locale"
  # The uninstaller copies itself away and returns at once; wait for it.
  LC_ALL=$locale timeout 120 "$loader" "$unix_dir/Uninstall.exe" /S || fail "the uninstaller failed ($locale)"
  for _ in $(seq 1 600); do
    [ -e "$unix_dir" ] || break
    sleep 0.1
  done
  "$LMV_WINESERVER" -w
  [ -e "$unix_dir" ] && fail "the uninstaller left $(ls -A "$unix_dir") ($locale)"
  [ -e "$(lmv_release_menu)" ] && fail "the uninstaller left the Start-menu folder ($locale)"
  timeout 30 "$LMV_WINE64" reg query "$lmv_release_key" >/dev/null 2>&1 && fail "the uninstall entry is still there ($locale)"
  echo "release: the uninstaller removed everything it installed ($locale)"
}
