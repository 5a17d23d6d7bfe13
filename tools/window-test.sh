#!/usr/bin/env bash
# Drives the real window under Xvfb with xdotool and checks what a user of
# the window sees: clicks on the black margin around the picture do nothing,
# keys typed together with the key that opens a settings dialog do not act in
# it, the kana lock shows in the margin, F12 says where its screenshot went,
# a missing audio device costs at most one line on standard error, Ctrl+Z
# and Ctrl+Y undo and redo, and a drawing left unsaved is told at the end
# and comes back with --last; each button of the key strip under the picture
# does what its key does, and Ctrl+K hides the strip for good.
# Usage: tools/window-test.sh [path-to-rokuro]
# Exits 0 when every check passes, 1 when one fails, 2 when the run itself
# failed (no Xvfb or xdotool, rokuro does not start or ends early).
set -uo pipefail

me=window-test
exe=$(realpath "${1:-$(dirname "$0")/../build/rokuro}")
[ -x "$exe" ] || { echo "$me: no executable at $exe" >&2; exit 2; }
. "$(dirname "$0")/xvfb-session.sh"
for tool in xdotool xwd python3; do
  command -v $tool >/dev/null || fail "$tool is missing (tools/deps.sh installs it)"
done

failures=0
check() {  # check DESCRIPTION COMMAND...: one line per check
  if "${@:2}"; then echo "ok:   $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}
alive() { kill -0 "$app_pid" 2>/dev/null; }
differ() { ! cmp -s "$1" "$2"; }

start_xvfb 1600x1000
# No audio driver forced: with no sound card the real devices are tried.
start_rokuro "$exe" -u SDL_AUDIODRIVER
find_window

# The window larger than twice the picture and the key strip under it (40
# dots high): both at 2x, centred together on a black margin.
win_w=1500 win_h=950
xdotool windowmove "$window" 0 0 windowsize "$window" $win_w $win_h
wait_for 50 sh -c "xdotool getwindowgeometry '$window' | grep -q 'Geometry: ${win_w}x${win_h}'" ||
  fail "the window could not be resized"
scale=$(( (win_w / 640) < (win_h / 440) ? win_w / 640 : win_h / 440 ))
strip_h=$((40 * scale))
pic_x=$(( (win_w - 640 * scale) / 2 )) pic_y=$(( (win_h - 400 * scale - strip_h) / 2 ))
pic_w=$((640 * scale)) pic_h=$((400 * scale))
sleep 0.3

# Window position of the centre of plane dot ($1, $2).
wx() { echo $((pic_x + $1 * scale + scale / 2)); }
wy() { echo $((pic_y + $1 * scale + scale / 2)); }
click_dot() { xdotool mousemove --window "$window" "$(wx "$1")" "$(wy "$2")" click 1; }

# F12, then the new screenshot's path in $shot.
screenshot() {
  local old
  old=$(ls "$work" | grep '^rokuro-.*[.]png$')
  xdotool key F12
  wait_for 30 sh -c "[ \$(ls '$work' | grep -c '^rokuro-.*[.]png\$') -gt $(grep -c . <<<"$old") ]" ||
    fail "F12 saved no picture"
  shot=$work/$(comm -13 <(echo "$old") <(ls "$work" | grep '^rokuro-.*[.]png$') | head -n1)
}
title() { xprop -id "$window" _NET_WM_NAME 2>/dev/null; }

# A triangle on the sheet.
for dot in "250 120" "200 250" "300 280"; do click_dot $dot; done
sleep 0.3
screenshot; drawn=$shot

# F12: one line on standard output naming the file, the name in the title
# for about two seconds.
name=$(basename "$drawn")
check "F12 prints one line naming its file" grep -qxF "rokuro: screenshot saved as $drawn" "$work/stdout"
check "the title shows the screenshot's name" wait_for 10 sh -c "xprop -id '$window' _NET_WM_NAME | grep -qF '$name'"
check "the title drops the name again after about two seconds" \
  sh -c "sleep 1.5; xprop -id '$window' _NET_WM_NAME | grep -qF '$name' && sleep 1.5 && ! xprop -id '$window' _NET_WM_NAME | grep -qF '$name'"

# Sound on ([A], [M], [Q]), one revolution and a bit, back to the drawing
# screen: without an audio device at most one line on standard error.
xdotool key --delay 150 a m q
sleep 0.3
xdotool key z
sleep 1.5
xdotool key --delay 150 s b
sleep 0.3
noise=$(grep -v "first frame" "$work/stderr" | grep -c .)
check "at most one line on stderr about sound (got $noise)" test "$noise" -le 1

# Clicks on the margin beside the erase-all button [@] (row 20, right
# edge): nothing happens.
screenshot; before=$shot
xdotool mousemove --window "$window" $((pic_x + pic_w + 40)) "$(wy 312)" click 1
xdotool mousemove --window "$window" $((pic_x + pic_w + 40)) "$(wy 312)" click 3
sleep 0.5
screenshot
check "margin clicks beside [@] leave the drawing as it was" cmp -s "$before" "$shot"
before=$shot

# Keys typed in the same instant as [F] (grid settings): the dialog throws
# them away, so [A] does not set the spacing; [Q] then closes it. rokuro is
# stopped while both keys go out through XTest, so that both are held by the
# window system when it reads [F], whatever the machine's load (a key that
# reaches the server only after the dialog looked is not waiting yet).
two_keys() {
  python3 - "$1" "$2" "${3:-0}" <<'PY'
import ctypes, sys, time
x11, xtst = ctypes.CDLL('libX11.so.6'), ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
for f in (x11.XFlush, x11.XCloseDisplay):
    f.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x11.XOpenDisplay(None)
def key(name):
    code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)
key(sys.argv[1])
time.sleep(float(sys.argv[3]))
key(sys.argv[2])
x11.XSync(display, 0)
x11.XCloseDisplay(display)
PY
}
# Sends [F] and [A] three times ("held": with rokuro stopped; else that many
# seconds apart) and counts in $acted how often [A] changed the spacing.
dialog_trials() {
  acted=0
  for _ in 1 2 3; do
    if [ "$1" = held ]; then
      kill -STOP "$app_pid"; two_keys f a; kill -CONT "$app_pid"
    else
      two_keys f a "$1"
    fi
    sleep 0.3
    xdotool key q
    sleep 0.2
    screenshot
    if differ "$before" "$shot"; then
      acted=$((acted + 1))
      xdotool key f; sleep 0.2; xdotool key f; sleep 0.2; xdotool key q; sleep 0.2  # spacing 10 again
    fi
  done
}
dialog_trials held
check "keys typed with the one opening a dialog do not act in it ($acted of 3 did)" test "$acted" = 0
# A millisecond apart with rokuro running, whether [A] is already waiting when
# the dialog looks depends on the machine's load: reported, not checked.
dialog_trials 0.001
echo "note: a key a millisecond after the one opening a dialog acted in it $acted of 3 times"
screenshot; before=$shot

# A click on the picture while the save dialogue asks for a name: the prompt
# reads only keys, so the window must go on sleeping between events rather
# than spin on the click nobody takes; the name typed afterwards is saved.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
xdotool key w
sleep 0.5
click_dot 400 200
sleep 0.5
c0=$(cpu_ticks "$app_pid")
sleep 2
c1=$(cpu_ticks "$app_pid")
ticks=$(( ${c1:-0} - ${c0:-0} ))
check "a click at the name prompt does not keep the window busy ($ticks CPU ticks in 2 s)" test "$ticks" -lt 60
xdotool type --delay 100 prompt
xdotool key Return
check "the name typed after the click is saved" wait_for 30 test -f "$work/prompt.qzt"
sleep 0.3
screenshot; before=$shot

# The kana lock in the margin: the window's pixels with the lock off and on.
grab() { xwd -silent -id "$window" >"$work/$1.xwd" || fail "xwd could not grab the window"; }
grab kana-off
xdotool key Scroll_Lock
sleep 0.3
grab kana-on
screenshot
xdotool key Scroll_Lock
# Prints: ink dots in the margin with the lock off, with it on, and whether
# the picture is the same in both grabs.
read -r margin_off margin_on same_picture < <(python3 - "$work/kana-off.xwd" "$work/kana-on.xwd" \
    $pic_x $pic_y $pic_w $((pic_h + strip_h)) <<'PY'
import struct, sys
def load(path):
    data = open(path, 'rb').read()
    h = struct.unpack('>25I', data[:100])
    size, width, height, bpp, line, ncolors = h[0], h[4], h[5], h[11], h[12], h[19]
    assert bpp == 32, bpp
    pixels = data[size + 12 * ncolors:]
    return width, height, [pixels[y * line:y * line + 4 * width] for y in range(height)]
x0, y0, w, h = map(int, sys.argv[3:7])
def margin_ink(rows):
    ink = 0
    for y, row in enumerate(rows):
        for x in range(len(row) // 4):
            if not (x0 <= x < x0 + w and y0 <= y < y0 + h) and row[4 * x:4 * x + 3] != b'\0\0\0':
                ink += 1
    return ink
_, _, off = load(sys.argv[1])
_, _, on = load(sys.argv[2])
picture = lambda rows: [r[4 * x0:4 * (x0 + w)] for r in rows[y0:y0 + h]]
print(margin_ink(off), margin_ink(on), int(picture(off) == picture(on)))
PY
)
check "no marker in the margin while the kana lock is off" test "${margin_off:-x}" = 0
check "a marker in the margin while the kana lock is on" test "${margin_on:-0}" -gt 0
check "the marker leaves the picture on screen alone" test "${same_picture:-0}" = 1
check "the marker is not in the screenshot" cmp -s "$before" "$shot"

# A press on [@] released on the margin beside it counts at the picture's
# edge: the drawing is erased.
xdotool mousemove --window "$window" "$(wx 600)" "$(wy 312)" mousedown 1 \
  mousemove --window "$window" $((pic_x + pic_w + 40)) "$(wy 312)" sleep 0.1 mouseup 1
sleep 0.5
screenshot
check "a press on the picture released on the margin acts at the edge" differ "$before" "$shot"

# Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y are undo and redo as [U] and [J]: after
# each redo, [U] gives the picture Ctrl+Z gave.
for dot in "250 120" "200 250"; do click_dot $dot; done
sleep 0.3
screenshot; two=$shot
xdotool key ctrl+z
sleep 0.3
screenshot; undone=$shot
check "Ctrl+Z undoes the last vertex" differ "$two" "$undone"
for redo in ctrl+shift+z ctrl+y; do
  xdotool key $redo
  sleep 0.3
  screenshot; redone=$shot
  xdotool key u
  sleep 0.3
  screenshot
  check "$redo redoes what Ctrl+Z undid" sh -c "! cmp -s '$redone' '$undone' && cmp -s '$shot' '$undone'"
done

# The key strip: a click on each of its buttons on the drawing screen gives
# the picture its key gives (its ten buttons, I N S E L Q U J HELP ? in two
# rows of five, 123 dots wide and 4 apart from dot 4, 18 high from dot 1 and
# 20). [I], [N], [S] open their pages ([B] back); [HELP] hides the hint box;
# [U] undoes and [J] redoes.
strip_click() {  # the strip's button number $1 (0 first)
  xdotool mousemove --window "$window" $((pic_x + (4 + 127 * ($1 % 5) + 61) * scale)) \
    $((pic_y + pic_h + (1 + 19 * ($1 / 5) + 9) * scale)) click 1
}
strip_same() {  # strip_same BUTTON KEYS-AFTER KEY...: the strip's button, then its key, each followed by KEYS-AFTER
  local button=$1 after=$2; shift 2
  strip_click "$button"; sleep 0.8; screenshot; local by_strip=$shot
  [ -n "$after" ] && { xdotool key --delay 150 $after; sleep 0.5; }
  xdotool key --delay 150 "$@"; sleep 0.8; screenshot
  [ -n "$after" ] && { xdotool key --delay 150 $after; sleep 0.5; }
  cmp -s "$by_strip" "$shot" && differ "$by_strip" "$before"
}
screenshot; before=$shot
check "the strip's [I] opens what [I] opens" strip_same 0 b i
check "the strip's [N] opens what [N] opens" strip_same 1 b n
check "the strip's [S] opens what [S] opens" strip_same 2 b s
check "the strip's [U] undoes as [U] does" strip_same 6 j u
xdotool key u; sleep 0.5; screenshot; before=$shot
check "the strip's [J] redoes as [J] does" strip_same 7 u j
xdotool key j; sleep 0.5
check "the strip's [HELP] toggles the hint box as [HELP] does" strip_same 8 F1 F1
# Ctrl+K hides the strip, keeps that, and shows it again.
xdotool key ctrl+k
sleep 0.5
check "Ctrl+K hides the strip and keeps it hidden" grep -qx "strip=off" "$work/config/rokuro/window.conf"
xdotool key ctrl+k
sleep 0.5
check "Ctrl+K shows it again" grep -qx "strip=on" "$work/config/rokuro/window.conf"
xdotool windowsize "$window" $win_w $win_h
sleep 0.5
screenshot; before=$shot

# A click on the margin below the quit button [ESC] (row 25) does nothing;
# the key [ESC] then ends the program with status 0, saying that the drawing
# was not saved and how to get it back.
alive || fail "rokuro ended early"
xdotool mousemove --window "$window" "$(wx 360)" $((pic_y + pic_h + strip_h + 20)) click 1
sleep 0.5
check "a margin click below [ESC] leaves the program running" alive
alive || fail "rokuro ended"
xdotool key Escape
( sleep 10; kill -9 "$app_pid" 2>/dev/null ) &
extra_pids=$!
wait "$app_pid"; status=$?
app_pid=""
check "ESC ends the program with status 0 (got $status)" test "$status" = 0
check "the end says the drawing was not saved and how to get it back" \
  grep -qxF "rokuro: the drawing was not saved; \"rokuro --last\" starts with it again (kept in $work/state/rokuro/last.qzt)" "$work/stdout"

# rokuro --last starts with it: no complaint, and nothing left unsaved to
# tell at the end.
ROKURO_ARGS=--last start_rokuro "$exe" SDL_AUDIODRIVER=dummy
find_window
xdotool key Escape
( sleep 10; kill -9 "$app_pid" 2>/dev/null ) &
extra_pids="$extra_pids $!"
wait "$app_pid"; status=$?
app_pid=""
check "rokuro --last starts with the drawing kept" sh -c "test $status = 0 && ! grep -q 'last drawing' '$work/stderr' && ! grep -q 'not saved' '$work/stdout'"

[ "$failures" = 0 ] || { echo "$me: $failures check(s) failed" >&2; exit 1; }
echo "$me: all checks passed"
