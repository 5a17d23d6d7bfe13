#!/usr/bin/env bash
# Builds rokuro as usual (tools/build.sh) and runs every benchmark in one run:
# our line drawing against a plain Bresenham, Cairo (a stroke per line and a
# stroke per run of one colour) and SDL2's software renderer, each peer's
# picture compared with ours dot by dot, the memory-only bound, the shaded
# picture on one thread and painted by 1, 2, 4 and 8 threads, the animation
# step, the composition and the model files, ending with a summary of the
# ratios. All but the threaded figures run on one thread (the program's own
# display included: ROKURO_THREADS=1 unless set). Extra arguments go to the
# benchmark binary (e.g. --benchmark_filter=lines or --benchmark_repetitions=5).
# Usage: tools/bench.sh [benchmark options...]
set -euo pipefail
cd "$(dirname "$0")/.."
# A Release build (-O3), as the figures are stated for.
tools/build.sh build -DROKURO_BENCH=ON -DCMAKE_BUILD_TYPE=Release
if [ ! -x build/rokuro_bench ]; then
  echo "bench.sh: build/rokuro_bench was not built; install libbenchmark-dev (tools/deps.sh)" >&2
  exit 1
fi
echo "Machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -n1)"
# Five repetitions, interleaved in random order so that a burst of other work
# on the machine does not fall on one benchmark alone: the console shows
# their mean, median and spread, the summary the fastest. Options given on
# the command line come later and win.
exec build/rokuro_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true "$@"
