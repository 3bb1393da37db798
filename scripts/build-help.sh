#!/usr/bin/env bash
# Builds the Russian help file Help.chm from help/ with Free Pascal's chmcmd.
# The sources are UTF-8; HTML Help reads Russian tables of contents in the
# Windows-1251 code page, so every page is converted on the way.
#   build-help.sh <output-dir>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: build-help.sh <output-dir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for f in "$root"/help/*.html; do
  iconv -f utf-8 -t cp1251 "$f" | sed 's/charset=utf-8/charset=windows-1251/' > "$work/$(basename "$f")"
done
cp "$root/help/style.css" "$work/"

{
  echo '<html><head><meta http-equiv="Content-Type" content="text/html; charset=windows-1251"></head><body><ul>'
  while IFS='|' read -r page title; do
    echo "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"$title\"><param name=\"Local\" value=\"$page\"></object>"
  done < "$root/help/toc.txt"
  echo '</ul></body></html>'
} | iconv -f utf-8 -t cp1251 > "$work/toc.hhc"

{
  echo '[OPTIONS]'
  echo 'Compiled file=Help.chm'
  echo 'Contents file=toc.hhc'
  echo 'Default topic=index.html'
  echo 'Language=0x419 Russian'
  echo 'Title=Лумивер — справка'
  echo
  echo '[FILES]'
  (cd "$work" && ls *.html style.css)
} | iconv -f utf-8 -t cp1251 > "$work/help.hhp"

(cd "$work" && chmcmd help.hhp >/dev/null 2>&1) || { echo "chmcmd failed" >&2; exit 1; }
mkdir -p "$out"
cp "$work/Help.chm" "$out/Help.chm"
echo "$out/Help.chm"
