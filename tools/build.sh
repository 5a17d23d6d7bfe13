#!/usr/bin/env bash
# Configures and builds rokuro into build/ (or the directory given).
# Usage: tools/build.sh [build-dir [cmake options...]]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
