#!/usr/bin/env bash
# Starts the toolkit demo under wine64 on a virtual display and saves a
# screenshot: win/demo/screenshot.sh [output.png] [demo arguments...]
# e.g. win/demo/screenshot.sh build/demo-144.png --dpi 144
# Build the win64 preset first. The picture stays in the build folder.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/wine-env.sh"
out=${1:-$root/build/win-demo.png}
shift || true
exe=$root/build/win64/win/demo/lmv_win_demo.exe
[ -f "$exe" ] || { echo "build the win64 preset first" >&2; exit 1; }
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
export WINEDEBUG=-all
lmv_ensure_wineprefix
lmv_start_display || exit 1
"$LMV_WINE64" "$exe" "$@" &
pid=$!
for _ in $(seq 1 60); do
  sleep 0.5
  xwininfo -root -tree 2>/dev/null | grep -q 'lmv_win_demo' && break
done
sleep 2  # let the first paint finish
import -window root "$out"
kill "$pid" 2>/dev/null
lmv_stop_wine
lmv_stop_display
echo "$out"
