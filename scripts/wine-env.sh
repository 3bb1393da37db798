# Shared shell functions for running Windows programs under wine with a
# virtual X display. Sourced by the test and run scripts.
#
# The loaders are called directly: wine64 for the x86_64 programs and
# wine32's loader for the i686 ones, whose code qemu runs (scripts/setup.sh).

LMV_WINE64=${LMV_WINE64:-/usr/lib/wine/wine64}
LMV_WINE32=${LMV_WINE32:-/usr/lib/wine/wine}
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

# Starts one Xvfb for the whole run and exports DISPLAY; lmv_stop_display ends
# it. The screen is 1280x1024x24 unless given (WIDTHxHEIGHTxDEPTH).
lmv_start_display() {
  local n screen=${1:-1280x1024x24}
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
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

# Both stop functions are safe in a trap of a script run with set -e: a
# display or a wine server that has already gone is no failure.
lmv_stop_display() {
  if [ -n "${LMV_XVFB_PID:-}" ] && kill "$LMV_XVFB_PID" 2>/dev/null; then
    wait "$LMV_XVFB_PID" 2>/dev/null || true
  fi
  LMV_XVFB_PID=""
}

# Keeps the prefix's wine server and its system processes (services,
# explorer, ...) running until lmv_stop_wine, so that a program started
# afterwards finds them up: each start then takes a tenth of a second instead
# of the two seconds a server and its processes take to come up and go again.
# Started by wineboot with no output of theirs: a process that stays must not
# hold the output of a test that started it (ctest waits for that to close).
# Not for a caller that waits for the server to end (wineserver -w).
lmv_keep_wine_running() {
  "$LMV_WINESERVER" -w
  "$LMV_WINESERVER" -p </dev/null >/dev/null 2>&1 || return 1
  WINEDEBUG=-all "$LMV_WINE64" wineboot </dev/null >/dev/null 2>&1
}

# Ends every wine process of the prefix (wineserver included).
lmv_stop_wine() {
  if [ -n "${WINEPREFIX:-}" ]; then "$LMV_WINESERVER" -k >/dev/null 2>&1 || true; fi
}


# Whether 32-bit Windows programs run here: registers qemu for them again
# (binfmt-i386.sh; lost at every reboot), then starts wine32's loader. When
# they cannot run, says so in a banner that a log cannot hide and returns 1:
# the release is the 32-bit build, and its tests must fail, not pass unseen.
lmv_check_wine32() {
  local why="" here
  here=$(dirname "${BASH_SOURCE[0]}")
  if ! why=$("$here/binfmt-i386.sh" 2>&1 >/dev/null); then
    :
  elif [ ! -x "$LMV_WINE32" ]; then
    why="wine32 is not installed ($LMV_WINE32 is missing; scripts/setup.sh installs it)"
  elif ! "$LMV_WINE32" --version >/dev/null 2>&1; then
    why="the kernel does not start 32-bit programs through qemu ($LMV_WINE32 --version fails)"
  elif [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX/system.reg" ] && [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
    why="the wine prefix $WINEPREFIX was made before wine32 was installed: remove it, the tests make a new one"
  else
    return 0
  fi
  echo "######################################################################"
  echo "### 32-BIT PROGRAMS CANNOT RUN HERE: THE 32-BIT TESTS FAIL"
  echo "### $why"
  echo "### They need wine32 and qemu-user (scripts/setup.sh, as root) and a"
  echo "### kernel with binfmt_misc that lets root register qemu-i386."
  echo "######################################################################"
  return 1
}
