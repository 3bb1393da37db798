# Shared shell functions for running Windows programs under wine64 with a
# virtual X display. Sourced by the test and run scripts.

LMV_WINE64=${LMV_WINE64:-/usr/lib/wine/wine64}
LMV_WINESERVER=${LMV_WINESERVER:-/usr/lib/wine/wineserver}

lmv_dev_wineprefix() { echo "${LMV_CACHE:-$HOME/.cache/lumiver}/wineprefix"; }

# Creates the prefix once; the first start of wine takes about ten seconds.
# In a test prefix (any but the development one the maker runs in) windows are
# not handed to a window manager: with none running (Xvfb), wine would wait
# about two seconds for every window shown or hidden.
lmv_ensure_wineprefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    WINEDEBUG=-all "$LMV_WINE64" wineboot -i >/dev/null 2>&1
    if [ "$WINEPREFIX" != "$(lmv_dev_wineprefix)" ]; then
      WINEDEBUG=-all "$LMV_WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    fi
    "$LMV_WINESERVER" -w
  fi
}

# Starts one Xvfb for the whole run and exports DISPLAY; lmv_stop_display ends it.
lmv_start_display() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    LMV_XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$LMV_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "could not start Xvfb" >&2
  return 1
}

lmv_stop_display() {
  [ -n "${LMV_XVFB_PID:-}" ] && kill "$LMV_XVFB_PID" 2>/dev/null && wait "$LMV_XVFB_PID" 2>/dev/null
  LMV_XVFB_PID=""
}

# Ends every wine process of the prefix (wineserver included).
lmv_stop_wine() {
  [ -n "${WINEPREFIX:-}" ] && "$LMV_WINESERVER" -k >/dev/null 2>&1
  true
}

