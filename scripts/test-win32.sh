#!/usr/bin/env bash
# The 32-bit programs, which are what we ship, run as users run them: under
# wine32, whose i386 code qemu's user-mode emulation runs (this kernel runs
# no 32-bit code itself).
#  1. Frames: lmv-sweep of the i686 build prints the same digests as the
#     x86_64 build's, on the emulated processor with AVX2 and on one without
#     it (QEMU_CPU=Nehalem), which takes the other kernels.
#  2. The release: the 32-bit installer of scripts/release.sh installs
#     silently; the installed maker, driven by the x86_64 end-to-end test,
#     builds a timed show with pictures, music and a password, which asks
#     for the password, plays full screen through a transition, ends on Esc
#     and leaves its temporary folder empty; the release player ends a
#     damaged slideshow cleanly; the uninstaller removes everything.
#
#   scripts/test-win32.sh         what scripts/test.sh runs (about 3 minutes)
#   scripts/test-win32.sh --all   every case of both end-to-end tests against
#                                 the 32-bit programs (a few minutes more)
#
# Needs the win32 and win64 presets built. Runs in WINEPREFIX when it is set
# (one made after wine32 was installed), else in build/win32/wineprefix, on
# a virtual display of its own. Fails, saying why, where 32-bit programs
# cannot run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source "$root/scripts/wine-env.sh"
source "$root/scripts/release-install.sh"
export WINEPREFIX=${WINEPREFIX:-$root/build/win32/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}

all=0
case ${1:-} in
  --all) all=1 ;;
  "") ;;
  *) echo "usage: test-win32.sh [--all]" >&2; exit 2 ;;
esac

fail() { echo "test-win32: $*" >&2; exit 1; }
took() { echo "test-win32: $1 took $((SECONDS - $2)) s"; }

lmv_check_wine32 || exit 1
lmv_start_display || exit 1
trap 'lmv_stop_wine; lmv_stop_display' EXIT
lmv_ensure_wineprefix

# --- 1. The same frames from both builds -----------------------------------------

t0=$SECONDS
sweeps=$root/build/win32/sweep
mkdir -p "$sweeps"
# The three runs at once: each takes one core, the emulated ones most.
"$LMV_WINE64" build/win64/tools/lmv-sweep/lmv-sweep.exe >"$sweeps/x86_64.txt" &
x86_64=$!
"$LMV_WINE32" build/win32/tools/lmv-sweep/lmv-sweep.exe >"$sweeps/i686-avx2.txt" &
avx2=$!
QEMU_CPU=Nehalem "$LMV_WINE32" build/win32/tools/lmv-sweep/lmv-sweep.exe >"$sweeps/i686-nehalem.txt" &
nehalem=$!
wait $x86_64 || fail "the x86_64 lmv-sweep failed"
# <name> <its pid> <the kernels its first line must name>
compare_sweep() {
  local out=$sweeps/i686-$1.txt
  wait "$2" || fail "the i686 lmv-sweep failed ($1)"
  [ "$(head -n 1 "$out" | tr -d '\r')" = "# $3" ] ||
    fail "the i686 lmv-sweep on $1 took the kernels of '$(head -n 1 "$out" | tr -d '\r')', not '# $3'"
  if ! cmp -s <(tail -n +2 "$out") <(tail -n +2 "$sweeps/x86_64.txt"); then
    echo "test-win32: the i686 build draws other frames than the x86_64 build ($1):" >&2
    diff <(tail -n +2 "$sweeps/x86_64.txt") <(tail -n +2 "$out") | grep '^[<>]' | head -20 >&2
    fail "$(diff <(tail -n +2 "$sweeps/x86_64.txt") <(tail -n +2 "$out") | grep -c '^>') of $(($(wc -l <"$out") - 1)) lines differ (all in $sweeps)"
  fi
  echo "frames: the i686 build on $1 prints the x86_64 build's $(($(wc -l <"$out") - 1)) digests"
}
compare_sweep avx2 $avx2 avx2
compare_sweep nehalem $nehalem "no avx2"
took "the frame comparison" $t0

# --- 2. The release, end to end ----------------------------------------------------

t0=$SECONDS
# The installer test-release.sh had release.sh build, unless the maker has
# been built again since.
version=$(sed -n 's/^project(Lumiver VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$root/dist/Lumiver-$version-setup.exe
if [ ! "$setup" -nt build/win32/maker/lmv.exe ]; then
  built=$("$root/scripts/release.sh") || fail "the release could not be built"
  mapfile -t made <<<"$built"
  setup=${made[1]:-}
  [ -f "$setup" ] || fail "no installer"
fi
lmv_release_install "$LMV_WINE32" "$setup" "$root/build/win32/maker/lmv.exe" LumiverTest32 ru_RU.UTF-8

# The x86_64 test programs drive the installed 32-bit ones, whose code qemu
# runs several times slower than a processor would: the password's key
# (600,000 rounds) takes the maker and the slideshow seconds.
export LMV_WAIT_SCALE=4
export LMV_MAKER_EXE='C:\LumiverTest32\lmv.exe'
export LMV_PLAYER_EXE=$root/build/win32/player/LumiverPlayer.exe
maker_cases='MakerEndToEnd.BuildAProtectedTimedShowAndWatchIt:MakerEndToEnd.F1OpensTheHelpFileBesideTheMaker'
player_cases='PlayerProgram.ADamagedSlideshowSaysSoAndEnds'
if [ $all = 1 ]; then
  maker_cases='*' player_cases='*'
fi
status=0
# <test program> <gtest filter> <ALSA configuration>
end_to_end() {
  local log
  log=$(ALSA_CONFIG_PATH=$3 "$LMV_WINE64" "$1" --gtest_color=no --gtest_filter="$2" 2>&1)
  local code=$?
  echo "$log" | grep -E '^\[ *(OK|FAILED|SKIPPED) *\]|: testing |Failure|error:'
  if [ $code != 0 ] || ! grep -q "LMV_.*: testing " <<<"$log"; then
    echo "$log" | tail -40 >&2
    echo "test-win32: $(basename "$1") failed against the 32-bit programs" >&2
    status=1
  fi
}
end_to_end build/win64/maker/maker_end_to_end_test.exe "$maker_cases" "$root/build/win64/maker/asound-null.conf"
end_to_end build/win64/player/tests/player_end_to_end_test.exe "$player_cases" \
  "$root/build/win64/player/tests/asound-null.conf"
"$LMV_WINESERVER" -w
lmv_release_uninstall "$LMV_WINE32" LumiverTest32 ru_RU.UTF-8
took "the release end to end" $t0
exit $status
