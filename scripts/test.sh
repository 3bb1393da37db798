#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the five configurations
# (the web page with the engine as WebAssembly, native, native under
# ASan+UBSan, win32 release programs, win64 programs and tests) and runs the
# engine's tests built as WebAssembly (under node), the native tests (the web
# page's in Chromium among them), the sanitizer tests,
# the Windows tests under wine64 with a virtual X display, and the 32-bit
# release under wine32 through qemu (scripts/test-win32.sh).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
here=$root/scripts
source "$here/wine-env.sh"

"$here/setup.sh" || exit 1

failed=()
step() { # step <name> <command...>
  local name=$1; shift
  echo "=== $name"
  local t0=$SECONDS
  if "$@"; then echo "=== $name: ok ($((SECONDS - t0)) s)"; else echo "=== $name: FAILED"; failed+=("$name"); fi
}
build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1"; }

# The web page first: the native lmv-web carries it.
step "build web" build web
step "build native" build native
step "build native-asan" build native-asan
step "build win32" build win32
step "build win64" build win64

step "test web (node)" ctest --preset web
step "test native" ctest --preset native
# The effect families' member-by-member comparisons run natively above; under
# the sanitizers they are a long check (ctest --preset native-asan-long).
step "test native-asan" ctest --preset native-asan
step "fuzz (short runs)" "$here/fuzz.sh" 5

windows_tests() {
  export WINEPREFIX=$root/build/win64/wineprefix
  export WINEDEBUG=-all
  rm -rf "$WINEPREFIX"
  lmv_start_display || return 1
  trap 'lmv_stop_wine; lmv_stop_display' RETURN
  lmv_ensure_wineprefix
  local status=0
  # One test at a time: several of them read the screen back or need the
  # focus, and a second program's windows on the same display got in their
  # way. A test that fails or hangs is run once more before it counts: under
  # wine a process has been seen to hang at exit on a busy machine (after
  # every case of it had passed). ctest lists a test that failed twice; one
  # that passed only the second time is named in a banner below, so that it
  # is seen and made steady.
  local log=$root/build/win64/ctest-windows.log
  lmv_keep_wine_running || return 1
  ctest --preset win64 -j1 --repeat until-pass:2 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" = 0 ] || status=1
  # The release checks wait for the installers' processes, and so for the
  # server, to end.
  lmv_stop_wine
  "$LMV_WINESERVER" -w
  # A second run's result stands on a line of its own, without "k/n".
  local reruns
  reruns=$(sed -n 's/^ \{1,\}Test #[0-9]*: \([^ ]*\) .* Passed .*/\1/p' "$log")
  if [ -n "$reruns" ]; then
    echo "######################################################################"
    for t in $reruns; do
      echo "### RERUN: $t failed on its first run and passed on its second."
    done
    echo "### Such a test is flaky: its first run's output is in $log."
    echo "######################################################################"
  fi
  "$here/test-release.sh" || status=1
  return $status
}
step "test win64 (wine64)" windows_tests

# The 32-bit programs under wine32 and qemu, in the prefix the Windows tests
# made after setup.sh had installed wine32.
step "test win32 (wine32 under qemu)" env WINEPREFIX="$root/build/win64/wineprefix" "$here/test-win32.sh"

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed."
