#!/usr/bin/env bash
# Builds the figure-file fuzz target with clang's libFuzzer and AddressSanitizer
# and runs it for a bounded time (default 60 seconds).
# Usage: tools/fuzz.sh [seconds]
# Starts from the small corpus kept in fuzz/corpus; what the run finds grows
# build-fuzz/corpus, and a crashing input is written to build-fuzz/.
# Installs Debian's clang and libclang-rt-14-dev when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh clang libclang-rt-14-dev
seconds=${1:-60}
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -ffp-contract=off -fsanitize=fuzzer,address,undefined -I. \
  fuzz/figure_fuzz.cpp files/figure_file.cpp platform/text/basic_number.cpp -o "$out/figure_fuzz"
"$out/figure_fuzz" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$out/" "$out/corpus" fuzz/corpus
