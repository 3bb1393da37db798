#!/usr/bin/env bash
# Long shows under wine64: the player shows 50 pictures in timer mode for
# more than a thousand transitions, then the maker's preview does the same;
# each prints its memory and handle figures after the first 50 transitions
# and at the end, and fails when they differ by more than 10 %. Takes about
# a quarter of an hour; not part of scripts/test.sh.
#   scripts/soak.sh [player|preview]...
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/wine-env.sh
cmake --preset win64 >/dev/null && cmake --build --preset win64 -j2 >/dev/null || exit 1

which=("$@")
[ ${#which[@]} = 0 ] && which=(player preview)
export WINEPREFIX=$root/build/win64/soak-wineprefix
export WINEDEBUG=-all
lmv_start_display || exit 1
trap 'lmv_stop_wine; lmv_stop_display' EXIT
lmv_ensure_wineprefix
status=0
for w in "${which[@]}"; do
  case $w in
    player)
      ALSA_CONFIG_PATH=$root/build/win64/player/tests/asound-null.conf \
        "$LMV_WINE64" build/win64/player/tests/player_soak_test.exe --gtest_color=no || status=1 ;;
    preview)
      ALSA_CONFIG_PATH=$root/build/win64/maker/asound-null.conf \
        "$LMV_WINE64" build/win64/maker/maker_preview_soak_test.exe --gtest_color=no || status=1 ;;
    *) echo "unknown soak: $w (player or preview)"; status=1 ;;
  esac
done
exit $status
