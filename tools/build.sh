#!/usr/bin/env bash
# Configures and builds rokuro into build/ (or the directory given), with
# compile_commands.json there for editors and clang tools.
# Usage: tools/build.sh [build-dir [cmake options...]]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
# Warnings are errors unless told otherwise (tools/run.sh builds without).
cmake -S . -B "$dir" -G Ninja -DROKURO_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
