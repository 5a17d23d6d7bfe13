#!/usr/bin/env bash
# Runs a long headless session that visits every screen (the hint page, the
# grid, the three settings dialogs, the animation, the shaded display, [I],
# [N] both ways, [S], the browser, saving, [E], undo and redo, division, the
# toolbox's keys and a bad figure file) and prints its trace of drawing
# calls, normalised (tools/trace_normalize.py) so that two builds compare by
# what they draw, not by how their calls are grouped:
#   tools/trace-screens.sh old/rokuro-headless > old.txt
#   tools/trace-screens.sh build/rokuro-headless > new.txt; diff old.txt new.txt
# Usage: tools/trace-screens.sh [rokuro-headless] [--lang en]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:-$root/build/rokuro-headless}")
shift || true
# The same directory every time (the browser shows its name), one run at a
# time.
work=$root/build/trace-screens
mkdir -p "$work"
exec 9>"$work.lock"
flock 9
rm -rf "$work/SCREENS"
mkdir "$work/SCREENS"
cp "$root"/tests/data/traces/{every_screen.txt,VASE.qzt,BAD.qzt} "$work/SCREENS/"
cd "$work/SCREENS"
"$exe" --script every_screen.txt --trace trace.txt --figure VASE.qzt "$@" >/dev/null
python3 "$root/tools/trace_normalize.py" trace.txt
