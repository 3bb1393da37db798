#!/usr/bin/env bash
# Draws docs/effects-sheet.png: every transition effect at 25, 50 and 75 %,
# from the built-in meadow scene to the sunset scene, 160 x 120 each. Builds
# the native preset's lmv-render first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset native >/dev/null
cmake --build --preset native -j2 --target lmv-render
mkdir -p docs
build/native/tools/lmv-render/lmv-render --sheet --from pattern:meadow --to pattern:sunset \
  --progress 25,50,75 --size 160x120 --out docs/effects-sheet.png
echo "wrote docs/effects-sheet.png"
