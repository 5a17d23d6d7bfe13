#!/usr/bin/env bash
# Makes the README's pictures (docs/pictures/*.png) from the repository's own
# figures (docs/figures/), so that they show the program as it is: the
# drawing screen, [I], [N] and [S] by the headless runner, the shaded solid by
# `rokuro render`, and the page on a phone in chromium when the page is built
# (build-web/, tools/web.sh) and chromium is there. tools/test.sh runs it
# after its builds; tests/readme_pictures_test.cpp checks that every picture
# the README shows exists.
# Usage: tools/pictures.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/pictures
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# shot NAME FIGURE LANGUAGE SCRIPT: the screen after the script's lines.
shot() {
  printf '%s\nscreen %s\n' "$4" "$PWD/$out/$1.png" > "$tmp/script"
  "$build/rokuro-headless" --script "$tmp/script" --cwd "$tmp" --figure "docs/figures/$2" --lang "$3"
}
shot drawing VASE.qzt ja ''
shot drawing-en VASE.qzt en ''
shot measure VASE.qzt ja $'key i\nidle 1'
shot slices VASE.qzt ja $'key n\nidle 1\nkey Right\nidle 1'
shot cutaway BOWL.qzt ja $'key s\nidle 1'
"$build/rokuro" render docs/figures/VASE.qzt "$out/shaded.png" --shaded

if [ -f build-web/rokuro.wasm ] && [ -d tests/web/node_modules ] && command -v "${ROKURO_CHROMIUM:-chromium}" >/dev/null; then
  node tools/phone-picture.mjs "$out/phone.png"
else
  echo "pictures: the page is not built (tools/web.sh build) or chromium is missing: $out/phone.png left as it is"
fi
echo "pictures: $(ls "$out" | tr '\n' ' ')"
