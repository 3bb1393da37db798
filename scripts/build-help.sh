#!/usr/bin/env bash
# Builds the help files with Free Pascal's chmcmd: the Russian Help.chm from
# help/ and the English Help-en.chm from help/en (the maker opens the one of
# its interface's language). The sources are UTF-8; HTML Help reads a table
# of contents in the code page of the file's language (Windows-1251 for
# Russian, Windows-1252 for English), so every page is converted on the way.
#   build-help.sh <output-dir>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: build-help.sh <output-dir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# build_help <source folder> <file name> <code page> <HTML Help language> <title>
build_help() {
  local src=$1 name=$2 cp=$3 language=$4 title=$5
  local dir=$work/$name
  mkdir -p "$dir"
  for f in "$src"/*.html; do
    iconv -f utf-8 -t "cp$cp" "$f" | sed "s/charset=utf-8/charset=windows-$cp/" > "$dir/$(basename "$f")"
  done
  cp "$root/help/style.css" "$dir/"

  {
    echo "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-$cp\"></head><body><ul>"
    while IFS='|' read -r page title_of_page; do
      echo "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"$title_of_page\"><param name=\"Local\" value=\"$page\"></object>"
    done < "$src/toc.txt"
    echo '</ul></body></html>'
  } | iconv -f utf-8 -t "cp$cp" > "$dir/toc.hhc"

  {
    echo '[OPTIONS]'
    echo "Compiled file=$name"
    echo 'Contents file=toc.hhc'
    echo 'Default topic=index.html'
    echo "Language=$language"
    echo "Title=$title"
    echo
    echo '[FILES]'
    (cd "$dir" && ls *.html style.css)
  } | iconv -f utf-8 -t "cp$cp" > "$dir/help.hhp"

  (cd "$dir" && chmcmd help.hhp >/dev/null 2>&1) || { echo "chmcmd failed for $name" >&2; exit 1; }
  cp "$dir/$name" "$out/$name"
  echo "$out/$name"
}

build_help "$root/help" Help.chm 1251 '0x419 Russian' 'Лумивер — справка'
build_help "$root/help/en" Help-en.chm 1252 '0x409 English (United States)' 'Lumiver Help'
