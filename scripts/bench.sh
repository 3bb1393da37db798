#!/usr/bin/env bash
# Runs Lumiver's benchmark suite and writes docs/BENCHMARKS.md and
# docs/benchmarks.png.
#
#   scripts/bench.sh [--only SECTIONS] [--keep] [--work DIR] [--report-only]
#
#   --only SECTIONS  comma-separated subset of: effects, xfade, startup, build,
#                    web, size, startup32 (default: all seven; web builds the
#                    web preset's benchmark module and runs it in Chromium;
#                    startup32 runs the 32-bit release player under wine32
#                    and qemu on a virtual display). Sections not run keep
#                    the figures of their last run, which the report dates.
#   --keep           keep the generated pictures and packages in the work
#                    directory for the next run (they are reused when present)
#   --work DIR       where pictures and packages go (default:
#                    ${TMPDIR:-/tmp}/lumiver-bench)
#   --report-only    rewrite the report from the saved figures; measure nothing
#
# It builds what it needs with the native preset and installs the Debian
# packages only the benchmarks use (ffmpeg, python3-matplotlib, x11-apps)
# when missing.
# Figures of each section are saved in build/native/bench-results/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

args=("$@")
report_only=0
for a in "$@"; do
  case "$a" in
    --report-only) report_only=1 ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  esac
done

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "bench: need root to run: $*" >&2; exit 1; fi
}

# The report and the plot run on Debian's own Python, where python3-matplotlib
# installs; ffmpeg is the reference the transitions are compared with.
python=/usr/bin/python3
missing=()
command -v ffmpeg >/dev/null || missing+=(ffmpeg)
# xwd reads the screen the 32-bit player shows.
command -v xwd >/dev/null || missing+=(x11-apps)
if ! [ -x "$python" ] || ! "$python" -c 'import matplotlib' 2>/dev/null; then missing+=(python3-matplotlib); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench: installing ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ "$report_only" = 0 ]; then
  cmake --preset native >/dev/null
  targets=(effects_bench build_probe)
  if ninja -C build/native -t targets all 2>/dev/null | grep -q '^startup_probe:'; then targets+=(startup_probe); fi
  cmake --build --preset native -j2 --target "${targets[@]}"
  # The size section measures the Windows programs: the 32-bit release and
  # the same in Release for x86_64 (the MinGW libraries come from setup.sh).
  only=effects,xfade,startup,build,size,startup32 prev=""
  for a in "${args[@]}"; do
    case $a in --only=*) only=${a#--only=} ;; esac
    [ "$prev" = --only ] && only=$a
    prev=$a
  done
  if [[ ",$only," == *,size,* ]]; then
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 --target LumiverPlayer lmv
    cmake --preset win64 -B build/win64-release -DCMAKE_BUILD_TYPE=Release -DLMV_BUILD_TESTS=OFF >/dev/null
    cmake --build build/win64-release --target LumiverPlayer lmv
  fi
  # The 32-bit player under wine32, in a prefix of its own, on a virtual
  # screen the size of the start-up section's.
  if [[ ",$only," == *,startup32,* ]]; then
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 --target LumiverPlayer
    cmake --build --preset native -j2 --target lmv-build
    source "$root/scripts/wine-env.sh"
    export WINEPREFIX=$root/build/win32/bench-wineprefix WINEDEBUG=-all LMV_WINE32 LMV_WINESERVER
    lmv_check_wine32 || exit 1
    lmv_start_display 1920x1080x24 || exit 1
    trap 'lmv_stop_wine; lmv_stop_display' EXIT
    lmv_ensure_wineprefix
    "$python" "$root/scripts/bench.py" --root "$root" "${args[@]}"
    exit
  fi
fi

exec "$python" "$root/scripts/bench.py" --root "$root" "${args[@]}"
