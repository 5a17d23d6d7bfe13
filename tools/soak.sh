#!/usr/bin/env bash
# Long runs of the random sessions against the ASan/UBSan build: seeded random
# scripts through rokuro-headless, each checked for sanitizer reports, hangs
# and saves that do not reload to the profile. Prints how many sessions and
# actions ran and every failure; failing sessions are kept as reproducers in
# build-asan/soak-failures/ (script, starting files, the directory after).
# Usage: tools/soak.sh MINUTES [JOBS] [SEED]   (JOBS default 4; SEED from the clock)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:?usage: tools/soak.sh MINUTES [JOBS] [SEED]}
jobs=${2:-4}
seed=${3:-}
tools/deps.sh
cmake -S . -B build-asan -G Ninja -DROKURO_WERROR=ON -DROKURO_SANITIZE=ON -DROKURO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
n=$(nproc)
cmake --build build-asan -j"$(( n < 8 ? n : 8 ))" --target rokuro-headless rokuro-random-sessions
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec build-asan/rokuro-random-sessions --exe build-asan/rokuro-headless \
  --seconds "$(( minutes * 60 ))" --jobs "$jobs" --keep build-asan/soak-failures ${seed:+--seed "$seed"}
