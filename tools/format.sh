#!/usr/bin/env bash
# Formats the C++ sources in the style of .clang-format, or with --check
# lists the files that differ from it (status 1 when any does) and changes
# nothing.
# Usage: tools/format.sh [--check] [file...]   (default: every tracked .cpp/.h)
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
if [ $# -gt 0 ]; then files=("$@"); else mapfile -t files < <(git ls-files '*.cpp' '*.h'); fi
if [ "$check" = 0 ]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi
status=0
for f in "${files[@]}"; do
  if ! clang-format --style=file "$f" | cmp -s - "$f"; then
    echo "$f"
    status=1
  fi
done
exit $status
