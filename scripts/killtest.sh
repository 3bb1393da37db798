#!/usr/bin/env bash
# Kills lmv.exe under wine64 at random moments while it saves a project and
# while it builds a slideshow, N times each (default 100), and checks that
# the file under the user's name is always the old one or the new one whole.
#   scripts/killtest.sh [N]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/wine-env.sh
rounds=${1:-100}
cmake --preset win64 >/dev/null && cmake --build --preset win64 -j2 >/dev/null || exit 1

export WINEPREFIX=$root/build/win64/kill-wineprefix
export WINEDEBUG=-all
lmv_start_display || exit 1
trap 'lmv_stop_wine; lmv_stop_display' EXIT
lmv_ensure_wineprefix
LMV_KILL_ROUNDS=$rounds "$LMV_WINE64" build/win64/maker/maker_kill_test.exe --gtest_color=no
