#!/usr/bin/env bash
# Configures and builds rokuro into build/ (or the directory given).
# Usage: tools/build.sh [build-dir [cmake options...]]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
# Warnings are errors unless told otherwise (tools/run.sh builds without).
cmake -S . -B "$dir" -G Ninja -DROKURO_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
