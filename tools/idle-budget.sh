#!/usr/bin/env bash
# Measures the real window under Xvfb: the CPU use while rokuro waits at the
# drawing screen (must stay under 5 % of one core), the CPU use there while
# the pointer moves, the CPU use while the rotation animation runs at its
# paced rate, and the start-up time from launch to the first shown main
# screen.
# Usage: tools/idle-budget.sh [path-to-rokuro]
# Closes by destroying the window, which must end rokuro with status 0.
# Exits 0 within budget, 1 over it, 2 when the measurement itself failed,
# 3 when the window's end did not end rokuro cleanly.
set -uo pipefail

me=idle-budget
exe=$(realpath "${1:-$(dirname "$0")/../build/rokuro}")
limit=5        # percent of one core while idle
seconds=5      # length of each measurement
[ -x "$exe" ] || { echo "$me: no executable at $exe" >&2; exit 2; }
. "$(dirname "$0")/xvfb-session.sh"
mover_pid=""

# CPU time of a process (user + system, all threads) in clock ticks.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }  # drop pid and command name, which may hold blanks
  awk '{ print $12 + $13 }' <<<"$stat"
}
now_ns() { date +%s%N; }

# Percentage of one core the process uses over the next $seconds.
measure() {
  local t0 c0 t1 c1
  t0=$(now_ns); c0=$(cpu_ticks "$app_pid") || return 1
  sleep "$seconds"
  t1=$(now_ns); c1=$(cpu_ticks "$app_pid") || return 1
  awk -v dc=$((c1 - c0)) -v dt=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.1f", 100 * (dc / hz) / (dt / 1e9) }'
}

start_xvfb 1600x1000

# rokuro itself, in a scratch directory, reporting its first frame.
launch_ms=$(($(now_ns) / 1000000))
start_rokuro "$exe" SDL_AUDIODRIVER=dummy
first_ms=$(sed -n 's/.*at \([0-9]*\) ms since the epoch.*/\1/p' "$work/stderr" | head -n1)
sleep 1  # let start-up work settle

idle=$(measure) || fail "rokuro ended while idle"

animation="not measured (xdotool missing)"
moving=$animation
close_status=""
if command -v xdotool >/dev/null; then
  find_window
  # The pointer swept to and fro over the window at about a mouse's report
  # rate (100 moves a second) while the program waits: what pointer events
  # alone cost. Reported only.
  moves=""
  for i in $(seq 0 499); do
    x=$((200 + (i % 100) * 8)); y=$((200 + (i % 50) * 8))
    moves+=" mousemove --window $window $x $y sleep 0.01"
  done
  xdotool $moves &
  mover_pid=$!
  extra_pids=$mover_pid
  sleep 0.5
  moving="$(measure) % of one core" || fail "rokuro ended while the pointer moved"
  wait "$mover_pid" 2>/dev/null
  # A vase drawn by clicks on the sheet (plane dots, the window at twice
  # the plane), then [Z].
  for dot in "320 100" "250 110" "220 150" "240 200" "280 240" "200 280" "150 300" "320 310"; do
    set -- $dot
    xdotool mousemove --window "$window" $(($1 * 2 + 1)) $(($2 * 2 + 1)) click 1
  done
  xdotool key z
  sleep 1
  animation="$(measure) % of one core" || fail "rokuro ended during the animation"
  # Back to the drawing screen, then the window destroyed from outside: the
  # program must end as by its quit command, with status 0.
  xdotool key --delay 30 s b
  sleep 0.3
  xdotool windowclose "$window"
  ( sleep 10; kill -9 "$app_pid" 2>/dev/null ) &
  watchdog_pid=$!
  extra_pids=$watchdog_pid
  wait "$app_pid"
  close_status=$?
  app_pid=""
fi

printf 'idle:      %s %% of one core over %s s (budget under %s %%)\n' "$idle" "$seconds" "$limit"
printf 'pointer:   %s over %s s while the pointer moves\n' "$moving" "$seconds"
printf 'animation: %s over %s s\n' "$animation" "$seconds"
printf 'start-up:  first main screen %s ms after launch\n' "$((first_ms - launch_ms))"
[ -n "$close_status" ] && printf 'close:     rokuro ended with status %s when its window was destroyed\n' "$close_status"

if awk -v v="$idle" -v l="$limit" 'BEGIN { exit !(v >= l) }'; then
  echo "idle-budget: idle CPU use is over budget" >&2
  exit 1
fi
if [ -n "$close_status" ] && [ "$close_status" != 0 ]; then
  echo "idle-budget: destroying the window did not end rokuro with status 0" >&2
  exit 3
fi
exit 0
