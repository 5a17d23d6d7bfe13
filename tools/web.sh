#!/usr/bin/env bash
# rokuro in the browser. Builds the web page into build-web/ with Debian's
# emscripten (index.html, rokuro.js, rokuro.wasm and the unifont files,
# gzip-compressed), a static folder any web server can serve.
# Usage:
#   tools/web.sh            build
#   tools/web.sh serve [P]  build, then serve build-web/ on http://127.0.0.1:P/ (8080)
#   tools/web.sh test       build, then the browser test (needs build/rokuro-headless)
#   tools/web.sh measure    build (and the native benchmarks), then measure the page
#                           and write the figures into docs/performance.md
set -euo pipefail
cd "$(dirname "$0")/.."
command=${1:-build}
out=build-web

tools/deps.sh emscripten chromium gzip
# Debian's emscripten finds its JS optimiser's modules there.
export NODE_PATH=/usr/share/nodejs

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
  cp backends/web/index.html "$out/obj/rokuro.js" "$out/obj/rokuro.wasm" "$out/"
  for font in unifont_jp.hex unifont.hex; do
    if [ ! "$out/$font.gz" -nt "/usr/share/unifont/$font" ]; then
      gzip -9 -n -c "/usr/share/unifont/$font" >"$out/$font.gz"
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
  measure) build; tools/build.sh build; node_modules; exec node tests/web/browser_test.mjs --measure ;;
  *) echo "usage: tools/web.sh [build|serve [port]|test|measure]" >&2; exit 2 ;;
esac
