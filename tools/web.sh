#!/usr/bin/env bash
# rokuro in the browser. Builds the web page into build-web/ with Debian's
# emscripten: index.html, rokuro.js and rokuro.wasm (and rokuro-simd.js and
# rokuro-simd.wasm, the same with WebAssembly SIMD), the compact font made from
# unifont (rokuro.font), the service worker, the manifest and the icons, and
# the larger files also gzip- and brotli-compressed: a static folder any web
# server can serve.
# Usage:
#   tools/web.sh            build
#   tools/web.sh serve [P]  build, then serve build-web/ on http://127.0.0.1:P/ (8080)
#   tools/web.sh test       build, then the browser test (needs build/rokuro-headless)
#   tools/web.sh measure    build (and the native benchmarks, Release), then measure the page
#                           and write the figures into docs/performance.md
set -euo pipefail
cd "$(dirname "$0")/.."
command=${1:-build}
out=build-web

tools/deps.sh emscripten chromium gzip brotli
# Debian's emscripten finds its JS optimiser's modules there.
export NODE_PATH=/usr/share/nodejs

# Moves a freshly made file into place only when it differs, so that what
# depends on it is not made again.
replace_if_changed() {
  if cmp -s "$1" "$2"; then rm -f "$1"; else mv "$1" "$2"; fi
}

build() {
  mkdir -p "$out/obj"
  # The CP932 tables of the host's iconv, which the browser's C library lacks.
  g++ -std=c++20 -O1 backends/web/make_cp932_table.cpp -o "$out/obj/make_cp932_table"
  "$out/obj/make_cp932_table" >"$out/obj/cp932_table.new"
  if ! cmp -s "$out/obj/cp932_table.new" "$out/obj/cp932_table.inc"; then
    mv "$out/obj/cp932_table.new" "$out/obj/cp932_table.inc"
  fi
  emcmake cmake -S . -B "$out/obj" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$out/obj" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))"
  # The same program with WebAssembly SIMD, which the page takes where the
  # browser has it.
  mkdir -p "$out/obj-simd"
  cmp -s "$out/obj/cp932_table.inc" "$out/obj-simd/cp932_table.inc" || cp -p "$out/obj/cp932_table.inc" "$out/obj-simd/"
  emcmake cmake -S . -B "$out/obj-simd" -G Ninja -DCMAKE_BUILD_TYPE=Release -DROKURO_WEB_SIMD=ON "$@" >/dev/null
  cmake --build "$out/obj-simd" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))"
  cp -p backends/web/index.html backends/web/manifest.webmanifest "$out/obj/rokuro.js" "$out/obj/rokuro.wasm" \
    "$out/obj-simd/rokuro-simd.js" "$out/obj-simd/rokuro-simd.wasm" "$out/"
  # The glyphs of every character CP932 shows, from unifont.
  local fonts=(/usr/share/unifont/unifont_jp.hex /usr/share/unifont/unifont.hex)
  "$out/obj/make_cp932_table" --font "${fonts[@]}" >"$out/obj/rokuro.font.new"
  replace_if_changed "$out/obj/rokuro.font.new" "$out/rokuro.font"
  python3 backends/web/make_icons.py "${fonts[0]}" "$out/obj"
  for icon in "$out"/obj/icon-*.png "$out/obj/favicon.ico"; do
    replace_if_changed "$icon" "$out/$(basename "$icon")"
  done
  # The service worker carries the build's version: a new build replaces
  # what browsers keep.
  local version
  version=$(cat "$out"/{index.html,manifest.webmanifest,rokuro.js,rokuro.wasm,rokuro-simd.js,rokuro-simd.wasm} \
    "$out"/{rokuro.font,favicon.ico} \
    "$out"/icon-*.png backends/web/sw.js | sha256sum | cut -c1-16)
  sed "s/@VERSION@/$version/" backends/web/sw.js >"$out/obj/sw.js"
  replace_if_changed "$out/obj/sw.js" "$out/sw.js"
  rm -f "$out"/unifont*.hex.gz
  # Precompressed, for servers that send them as they are (tools/web.sh serve).
  for file in index.html rokuro.js rokuro.wasm rokuro-simd.js rokuro-simd.wasm rokuro.font sw.js manifest.webmanifest; do
    if [ ! "$out/$file.br" -nt "$out/$file" ]; then
      gzip -9 -n -c "$out/$file" >"$out/$file.gz"
      brotli -q 11 -n -f -o "$out/$file.br" "$out/$file"
      chmod 644 "$out/$file.br"
    fi
  done
}

node_modules() {
  if [ ! -d tests/web/node_modules/puppeteer-core ]; then
    (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
}

case "$command" in
  build) shift || true; build "$@" ;;
  serve) build; exec node tools/web-serve.mjs "$out" "${2:-8080}" ;;
  test) build -DROKURO_WERROR=ON; node_modules; exec node tests/web/browser_test.mjs ;;
  measure) build; tools/build.sh build -DCMAKE_BUILD_TYPE=Release; node_modules; exec node tests/web/browser_test.mjs --measure ;;
  *) echo "usage: tools/web.sh [build|serve [port]|test|measure]" >&2; exit 2 ;;
esac
