#!/usr/bin/env bash
# Checks the sources against .clang-format, builds rokuro and runs every
# test: the normal build (warnings are errors),
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, a
# minute of random sessions and a minute of fuzzing, the web page in a
# headless browser against the headless runner, the README's pictures made
# afresh (tools/pictures.sh), the idle budget of the real
# window and the window driven under Xvfb (the normal and the sanitizer
# build).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)

echo "== source format (.clang-format)"
if ! tools/format.sh --check; then
  echo "these files differ from .clang-format: tools/format.sh formats them"
  exit 1
fi

echo "== build (warnings as errors)"
tools/build.sh build -DROKURO_WERROR=ON
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" | tee build/ctest.log

echo "== sanitizer build"
tools/build.sh build-asan -DROKURO_WERROR=ON -DROKURO_SANITIZE=ON -DROKURO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
# Leaks inside the system's D-Bus library are not the program's.
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan-suppressions.txt
echo "== tests under ASan/UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" | tee build-asan/ctest.log

echo "== random sessions under ASan/UBSan (one minute)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build-asan/rokuro-random-sessions --exe build-asan/rokuro-headless --seconds 60 --seed 1 \
  --jobs "$(( jobs < 4 ? jobs : 4 ))" --keep build-asan/random-session-failures

echo "== fuzzing the figure-file reader and the formula parser (one minute)"
mkdir -p build-fuzz
if tools/fuzz.sh 60 >build-fuzz/fuzz.log 2>&1; then
  grep '^Done' build-fuzz/fuzz.log
else
  tail -n 40 build-fuzz/fuzz.log
  echo "fuzzing failed: the input is in build-fuzz/ (crash-*, leak-*, timeout-*), the log in build-fuzz/fuzz.log"
  exit 1
fi

echo "== the web page in a browser"
mkdir -p build-web
tools/web.sh test | tee build-web/browser.log

echo "== the README's pictures"
tools/pictures.sh
# The pictures the runner and render make are the same dot for dot every
# time: one that differs from the committed copy is out of date. (The phone's,
# taken in chromium, is only made afresh.)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  pictures=(docs/pictures/{drawing,drawing-en,measure,slices,cutaway,shaded}.png)
  if ! git diff --quiet -- "${pictures[@]}"; then
    git diff --stat -- "${pictures[@]}"
    echo "the README's pictures are out of date: commit the ones tools/pictures.sh made"
    exit 1
  fi
fi

if [ -x tools/idle-budget.sh ]; then
  echo "== idle budget of the window"
  tools/idle-budget.sh build/rokuro
fi
if [ -x tools/window-test.sh ]; then
  echo "== the window driven with xdotool"
  tools/window-test.sh build/rokuro
  echo "== the window driven with xdotool, ASan/UBSan build"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    tools/window-test.sh build-asan/rokuro
fi

# One closing line for both test runs (every failure has stopped the script
# before this point).
total=0
for log in build/ctest.log build-asan/ctest.log; do
  n=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n1)
  total=$((total + ${n:-0}))
done
n=$(sed -n 's/^browser: \([0-9]*\) passed, 0 failed$/\1/p' build-web/browser.log | tail -n1)
total=$((total + ${n:-0}))
echo "tests: $total passed, 0 failed"
