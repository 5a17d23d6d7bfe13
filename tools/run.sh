#!/usr/bin/env bash
# Builds rokuro and starts it in its window.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/build.sh build -DROKURO_WERROR=OFF
exec build/rokuro
