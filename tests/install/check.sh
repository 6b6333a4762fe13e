#!/usr/bin/env bash
# Runs `make install` into a scratch DESTDIR and checks what a desktop reads
# from it: the program, its entry, its icons and its metainfo, and that a file
# manager offers the program for every accepted file type.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
PREFIX=${PREFIX:-/usr/local}
app=app.vessa.editor

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
"${MAKE:-make}" --no-print-directory install BUILD="$BUILD" PREFIX="$PREFIX" DESTDIR="$dest"
root=$dest$PREFIX
share=$root/share
entry=$share/applications/$app.desktop
metainfo=$share/metainfo/$app.metainfo.xml
for file in "$entry" "$metainfo"; do
  [ -f "$file" ] || { echo "FAIL: $file is not installed"; exit 1; }
done

# The program, and the formatter package its preview site serves, read from
# the install prefix rather than from this checkout.
binary=$root/bin/vessa-markdown
[ -x "$binary" ] || fail "$binary is not an executable"
cmp -s registry/format-text-1.0.0.js "$share/vessa-markdown/registry/format-text-1.0.0.js" ||
  fail "the formatter package is not installed under share/vessa-markdown/registry"
grep -qaF "$PREFIX/share/vessa-markdown/registry" "$binary" ||
  fail "the installed program does not read its registry from $PREFIX/share/vessa-markdown/registry"
if grep -qaF "$PWD/registry" "$binary"; then fail "the installed program reads its registry from the checkout"; fi

# The icon the entry names, in every size the hicolor theme looks up.
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = "$app" ] || fail "the entry's icon is \"$icon\", not $app"
svg=$share/icons/hicolor/scalable/apps/$icon.svg
[ "$(file -b --mime-type "$svg")" = image/svg+xml ] || fail "$svg is not an SVG image"
for size in 16 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${size}x${size}/apps/$icon.png
  [[ "$(file -b "$png")" == "PNG image data, $size x $size,"* ]] || fail "$png is not a ${size}x${size} PNG"
done

# Both validators, offline; hints and infos are allowed, errors and warnings not.
if ! report=$(desktop-file-validate "$entry" 2>&1) || grep -qE ': (error|warning): ' <<<"$report"; then
  fail "desktop-file-validate: $report"
fi
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the installed metainfo"

# GIO, as a file manager uses it: the type it detects for a small sample of each
# extension must list the installed program among its recommended applications.
# The user's own data and settings stay out; the entry is found only if its
# program is on PATH.
update-desktop-database -q "$share/applications"
desktop=(env PATH="$root/bin:$PATH" XDG_DATA_DIRS="$share:/usr/share"
  XDG_DATA_HOME="$dest/home/data" XDG_CONFIG_HOME="$dest/home/config" GIO_USE_VFS=local)
samples=$dest/samples
mkdir "$samples"
while IFS='|' read -r extension content; do
  sample=$samples/sample.$extension
  printf '%b' "$content" >"$sample"
  type=$("${desktop[@]}" gio info -a standard::content-type "$sample" | sed -n 's/^ *standard::content-type: //p')
  offered=$("${desktop[@]}" gio mime "$type" | sed -n '/^Recommended applications:/,$p')
  grep -qF "$app.desktop" <<<"$offered" || fail "$app is not offered for .$extension ($type)"
done <<'SAMPLES'
md|# Notes\n\n- one\n
markdown|# Notes\n
txt|plain text\n
json|{"name": "vessa"}\n
jsonl|{"n": 1}\n{"n": 2}\n
ndjson|{"n": 1}\n{"n": 2}\n
yaml|name: vessa\n
yml|name: vessa\n
csv|name,count\nvessa,1\n
tsv|name\tcount\nvessa\t1\n
SAMPLES

if ((failures)); then
  echo "install check: $failures failed"
  exit 1
fi
echo "install check: passed"
