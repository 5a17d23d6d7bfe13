#!/usr/bin/env bash
# Rewrites the pinned pictures (tests/data/screens/*.png) after an intended
# change: runs the picture tests with ROKURO_RECORD=1, which replaces every
# pinned picture that differs and writes NAME-diff.png (changed dots red) and
# NAME-actual.png to the test output directory (ROKURO_TEST_OUTPUT or
# ./test-output) to look at before committing.
# Usage: tools/record.sh [gtest filter]   (default: PinnedScreens.*)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh build >/dev/null
ROKURO_RECORD=1 build/rokuro_tests --gtest_filter="${1:-PinnedScreens.*}" | grep -E '^recorded|FAILED|PASSED' || true
git status --short tests/data/screens
