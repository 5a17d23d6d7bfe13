#!/usr/bin/env bash
# Builds rokuro and runs every test: the normal build (warnings are errors),
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the idle budget of the real window.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)

echo "== build (warnings as errors)"
tools/build.sh build -DROKURO_WERROR=ON
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== sanitizer build"
tools/build.sh build-asan -DROKURO_WERROR=ON -DROKURO_SANITIZE=ON -DROKURO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
echo "== tests under ASan/UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

if [ -x tools/idle-budget.sh ]; then
  echo "== idle budget of the window"
  tools/idle-budget.sh build/rokuro
fi
