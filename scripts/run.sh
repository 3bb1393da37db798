#!/usr/bin/env bash
# Builds everything and starts the maker under wine64: on the user's display when
# there is one, otherwise on a virtual display, saving a screenshot.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source "$root/scripts/wine-env.sh"

"$root/scripts/setup.sh" || exit 1
for p in native win32 win64; do
  cmake --preset $p >/dev/null && cmake --build --preset $p || exit 1
done

maker=$root/build/win64/maker/lmv.exe
if [ ! -f "$maker" ]; then
  echo "Built. The programs are in:"
  find "$root/build/win32" "$root/build/win64" -name '*.exe' -not -path '*/googletest/*' -not -name '*_test.exe' | sort
  exit 0
fi

export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$(lmv_dev_wineprefix)}
lmv_ensure_wineprefix
if [ -n "${DISPLAY:-}" ]; then
  exec "$LMV_WINE64" "$maker"
fi

lmv_start_display || exit 1
trap 'lmv_stop_wine; lmv_stop_display' EXIT
"$LMV_WINE64" "$maker" &
shot=$root/build/maker-screenshot.png
for i in $(seq 1 60); do
  sleep 1
  if xwininfo -root -tree 2>/dev/null | grep -q '"Лумивер"'; then sleep 2; break; fi
done
import -window root "$shot"
echo "The maker runs on a virtual display; a screenshot is at: $shot"
