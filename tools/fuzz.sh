#!/usr/bin/env bash
# Builds the figure-file fuzz target with clang's libFuzzer and AddressSanitizer
# and runs it for a bounded time (default 60 seconds).
# Usage: tools/fuzz.sh [seconds]
# Installs Debian's clang and libclang-rt-14-dev when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh clang libclang-rt-14-dev
seconds=${1:-60}
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -ffp-contract=off -fsanitize=fuzzer,address,undefined -I. \
  fuzz/figure_fuzz.cpp files/figure_file.cpp platform/text/basic_number.cpp -o "$out/figure_fuzz"
# Seed the corpus with a few real figure files.
printf '3\r\n100,50,1\r\n100,-50,1\r\n40,-50,0\r\n' >"$out/corpus/triangle.qzt"
printf '2\r\n.5,-.05,1.5E-08\r\n1E+07,12.5,0\r\n' >"$out/corpus/numbers.qzt"
"$out/figure_fuzz" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$out/" "$out/corpus"
