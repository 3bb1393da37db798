#!/usr/bin/env bash
# Builds the maker (with the player it carries and its help file) and starts it
# under wine64: on the user's display when there is one, otherwise on a virtual
# display, saving a screenshot. The tests are the test command's business.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source "$root/scripts/wine-env.sh"

"$root/scripts/setup.sh" --maker || exit 1
cmake --preset win64 >/dev/null && cmake --build --preset win64 --target lmv || exit 1
maker=$root/build/win64/maker/lmv.exe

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
  if xwininfo -root -tree 2>/dev/null | grep -qE '"(Лумивер|Lumiver)"'; then sleep 2; break; fi
done
import -window root "$shot"
echo "The maker runs on a virtual display; a screenshot is at: $shot"
