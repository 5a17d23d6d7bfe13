# Helpers shared by the scripts that drive the real window under a private
# Xvfb. Source it after setting `me` (the script's name for messages).
# Provides: $work (a scratch directory, removed at exit), fail, wait_for,
# start_xvfb, start_rokuro, find_window; $app_pid and $window once set.

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
extra_pids=""   # further background helpers to stop at exit
cleanup() {
  for pid in $extra_pids $app_pid $xvfb_pid; do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null
      for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# Ends the script with status 2 (the run itself failed), showing rokuro's
# standard error.
fail() { echo "$me: $*" >&2; [ -s "$work/stderr" ] && sed 's/^/  rokuro: /' "$work/stderr" >&2; exit 2; }

# Waits up to $1 tenths of a second for the command in the rest of the line.
wait_for() {
  local tries=$1; shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# A private X server on a free display, of the size $1 (e.g. 1600x1000).
start_xvfb() {
  command -v Xvfb >/dev/null || fail "Xvfb is missing (Debian package xvfb)"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for 100 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# rokuro ($1) in the scratch directory, reporting its first frame and
# keeping its last drawing in $work/state and its settings in $work/config
# (not the user's own); its
# standard output and error go to $work/stdout and $work/stderr. Further
# arguments go to env(1) before it (VAR=value, -u VAR); ROKURO_ARGS holds
# arguments for rokuro itself. Returns once it waits for input at its
# drawing screen. A sanitizer build leaves the system's D-Bus library's
# leaks out of its report (tools/lsan-suppressions.txt).
lsan_suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/lsan-suppressions.txt")
start_rokuro() {
  local exe=$1; shift
  (cd "$work" && exec env "$@" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" \
    LSAN_OPTIONS="suppressions=$lsan_suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    ROKURO_REPORT_FIRST_FRAME=1 "$exe" ${ROKURO_ARGS:-} >"$work/stdout" 2>"$work/stderr") &
  app_pid=$!
  wait_for 100 grep -qs "first frame" "$work/stderr" || fail "rokuro did not reach its drawing screen"
}

# $window: rokuro's window, focused.
find_window() {
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1)
  [ -n "$window" ] || fail "rokuro's window was not found"
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
}
