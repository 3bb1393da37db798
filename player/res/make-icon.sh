#!/usr/bin/env bash
# Draws the player's icon with ImageMagick: two slides, the front one with a
# sunlit hill, on a rounded dark-blue tile with a play mark. Writes
# LumiverPlayer.ico (16, 24, 32, 48 and 256 pixels) beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -r -- "$work"' EXIT

convert -size 256x256 xc:none \
  \( -size 256x256 gradient:'#2a4da8-#5a2a8c' \) \
  \( -size 256x256 xc:none -fill white -draw 'roundrectangle 8,8 247,247 44,44' \) \
  -delete 0 -compose DstIn -composite \
  -compose Over \
  -fill '#ffffff66' -stroke none -draw 'roundrectangle 70,44 222,156 10,10' \
  -fill white -draw 'roundrectangle 34,78 190,196 10,10' \
  -fill '#8fd3ff' -draw 'rectangle 44,88 180,186' \
  -fill '#ffd23f' -draw 'circle 148,114 148,130' \
  -fill '#2f9e55' -draw 'polygon 44,186 44,160 84,124 124,164 144,148 180,176 180,186' \
  -fill '#ffd23f' -draw 'polygon 166,176 166,236 218,206' \
  "$work/256.png"

sizes=()
for s in 16 24 32 48; do
  convert "$work/256.png" -filter Lanczos -resize ${s}x${s} "$work/$s.png"
  sizes+=("$work/$s.png")
done
convert "${sizes[@]}" "$work/256.png" "$here/LumiverPlayer.ico"
