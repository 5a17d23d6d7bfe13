#!/usr/bin/env bash
# Builds the fuzz targets (the figure-file reader, the formula parser) with
# clang's libFuzzer and AddressSanitizer and runs each for a bounded time
# (default 60 seconds, shared between them).
# Usage: tools/fuzz.sh [seconds]
# Each starts from its small corpus kept in fuzz/ (corpus, formula_corpus);
# what a run finds grows build-fuzz/corpus or build-fuzz/formula_corpus, and
# a crashing input is written to build-fuzz/.
# Installs Debian's clang and libclang-rt-14-dev when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh clang libclang-rt-14-dev
seconds=${1:-60}
half=$(( (seconds + 1) / 2 ))
out=build-fuzz
mkdir -p "$out/corpus" "$out/formula_corpus"
flags=(-std=c++20 -g -O1 -ffp-contract=off -fsanitize=fuzzer,address,undefined -I.)
clang++ "${flags[@]}" fuzz/figure_fuzz.cpp files/figure_file.cpp platform/text/basic_number.cpp -o "$out/figure_fuzz"
clang++ "${flags[@]}" fuzz/formula_fuzz.cpp formula/expression.cpp formula/rational.cpp platform/text/cp932.cpp \
  texts/texts.cpp texts/japanese.cpp texts/english.cpp texts/language.cpp \
  -o "$out/formula_fuzz"
"$out/figure_fuzz" -max_total_time="$half" -max_len=4096 -artifact_prefix="$out/" "$out/corpus" fuzz/corpus
"$out/formula_fuzz" -max_total_time="$half" -max_len=400 -artifact_prefix="$out/formula-" "$out/formula_corpus" fuzz/formula_corpus
