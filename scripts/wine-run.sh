#!/usr/bin/env bash
# Runs a Windows program under wine64: the emulator CTest uses for the win64 build.
# Uses WINEPREFIX and DISPLAY when set (scripts/test.sh sets both for a whole run);
# otherwise a shared development prefix and a private virtual display.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$(lmv_dev_wineprefix)}
lmv_ensure_wineprefix
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$LMV_WINE64" "$@"
fi
exec "$LMV_WINE64" "$@"
