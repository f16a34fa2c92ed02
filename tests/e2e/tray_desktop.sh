#!/usr/bin/env bash
# The tray program on a real X desktop (Xvfb with a tray host, a compositor and a clipboard
# manager): start-up lines, the tray icon, a capture dragged over a results page shown on
# screen, "No" to "Multiple Pages", the report on the clipboard, Escape on a second overlay,
# then "Exit" from the tray menu: status 0, and the report can still be pasted.
# Usage: tray_desktop.sh SOURCE_DIR BINARY_DIR. Screenshots go to BINARY_DIR/tray_e2e/.
set -uo pipefail

SRC=$1
BIN=$2
SAMPLE=ge_femur_dual
OUT=$BIN/tray_e2e
T=$(mktemp -d /tmp/kelvora-tray-e2e.XXXXXX)
APP=$T/app
pids=()

cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
  [ -f "$T/bus.pid" ] && kill "$(cat "$T/bus.pid")" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$T"
}
trap cleanup EXIT

show_logs() {
  local f
  for f in "$T"/*.log "$T"/tray.out "$APP"/error.log; do
    [ -s "$f" ] && { echo "--- $f"; tail -n 40 "$f"; }
  done
}

fail() {
  echo "FAIL: $*"
  [ -n "${DISPLAY:-}" ] && import -window root "$OUT/failure.png" 2>/dev/null &&
    echo "screen at the failure: $OUT/failure.png"
  show_logs
  exit 1
}

# wait_for SECONDS COMMAND...: retries the command every 0.2 s.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}

for tool in Xvfb trayer xcompmgr xfsettingsd dbus-daemon xdotool xclip xwininfo import display compare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh installs it)"
done
for f in "$BIN/src/main/kelvora-dxa" "$BIN/src/cli/kelvora-dxa-cli" "$SRC/samples/$SAMPLE.png"; do
  [ -e "$f" ] || fail "$f is missing"
done
mkdir -p "$OUT" "$APP" "$T/runtime"
chmod 700 "$T/runtime"
rm -f "$OUT"/*.png

# A copy of the program, so that report_macro.txt, debug/ and error.log land in the temp dir.
cp "$BIN/src/main/kelvora-dxa" "$BIN/src/cli/kelvora-dxa-cli" "$APP/"
cp -r "$SRC/assets" "$APP/assets"
cp "$SRC/samples/$SAMPLE.png" "$T/page.png"

# --- the desktop
exec 5>"$T/display.num"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >"$T/xvfb.log" 2>&1 &
pids+=($!)
exec 5>&-
if ! wait_for 10 test -s "$T/display.num"; then
  echo "SKIP: Xvfb cannot start here"
  cat "$T/xvfb.log"
  exit 0
fi
export DISPLAY=":$(cat "$T/display.num")"
export XDG_RUNTIME_DIR=$T/runtime
export HOME=$T/home
export NO_AT_BRIDGE=1
mkdir -p "$HOME"
echo "desktop on $DISPLAY"

xcompmgr >"$T/xcompmgr.log" 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
  --transparent false --tint 0x333333 >"$T/trayer.log" 2>&1 &
pids+=($!)

# A clipboard manager that takes over the clipboard of a program that exits
# (the CLIPBOARD_MANAGER protocol); it needs a session bus.
dbus-daemon --session --fork --print-address=6 --print-pid=7 6>"$T/bus.addr" 7>"$T/bus.pid" ||
  fail "no session bus"
DBUS_SESSION_BUS_ADDRESS=$(cat "$T/bus.addr") xfsettingsd --no-daemon --disable-wm-check \
  >"$T/xfsettingsd.log" 2>&1 &
pids+=($!)

# The results page at a known place.
PAGE_X=120
PAGE_Y=150
read -r PAGE_W PAGE_H < <(identify -format '%w %h' "$T/page.png")
display -geometry +$PAGE_X+$PAGE_Y -borderwidth 0 -title results-page "$T/page.png" \
  >"$T/display.log" 2>&1 &
pids+=($!)
wait_for 10 xdotool search --name '^results-page$' >/dev/null || fail "the results page did not show"

# --- start-up failures end the program before any icon, with the error on stderr
mkdir -p "$T/no-models"
(cd "$APP" && TESSDATA_PREFIX=$T/no-models timeout 60 ./kelvora-dxa >"$T/engine.out" 2>"$T/engine.err")
status=$?
[ $status -ne 0 ] && [ $status -ne 124 ] || fail "an engine that cannot load: status $status"
[ "$(cat "$T/engine.out")" = "Pre-loading OCR engine..." ] ||
  fail "an engine that cannot load: stdout $(cat "$T/engine.out")"
grep -q . "$T/engine.err" || fail "an engine that cannot load: nothing on stderr"
echo "engine failure: $(grep -v XDG_RUNTIME "$T/engine.err" | head -n 1)"

mkdir -p "$T/bad-icon"
cp "$APP/kelvora-dxa" "$T/bad-icon/"
echo "not an icon" >"$T/bad-icon/bone.ico"
(cd "$T/bad-icon" && timeout 60 ./kelvora-dxa >"$T/icon.out" 2>"$T/icon.err")
status=$?
[ $status -ne 0 ] && [ $status -ne 124 ] || fail "an unreadable bone.ico: status $status"
grep -qF "$T/bad-icon/bone.ico" "$T/icon.err" || fail "the error does not name bone.ico: $(cat "$T/icon.err")"
[ "$(tail -n 1 "$T/icon.out")" = "OCR engine loaded successfully." ] ||
  fail "the icon is chosen after the engine is loaded"
echo "icon failure: $(grep -F bone.ico "$T/icon.err")"

# --- start-up
(cd "$APP" && exec env -u DBUS_SESSION_BUS_ADDRESS ./kelvora-dxa >"$T/tray.out" 2>"$T/tray.log") &
TRAY_PID=$!
pids+=($TRAY_PID)

tray_icon() {
  local w geo
  for w in $(xdotool search --class '^kelvora-dxa$' 2>/dev/null); do
    geo=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'IsViewable' <<<"$geo" || continue
    local width height x y
    width=$(awk '/Width:/ {print $2}' <<<"$geo")
    height=$(awk '/Height:/ {print $2}' <<<"$geo")
    x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geo")
    y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geo")
    if [ "$width" -le 64 ] && [ "$height" -le 64 ]; then
      ICON_X=$((x + width / 2))
      ICON_Y=$((y + height / 2))
      return 0
    fi
  done
  return 1
}
wait_for 120 tray_icon || fail "no tray icon appeared"
expected_out=$'Pre-loading OCR engine...\n.*\nOCR engine loaded successfully.'
lines=$(cat "$T/tray.out")
[[ "$lines" =~ ^$expected_out$ ]] || fail "start-up lines: $lines"
[ "$(wc -l <"$T/tray.out")" -eq 3 ] || fail "start-up lines: $lines"
echo "tray icon at $ICON_X,$ICON_Y"
sleep 0.5
import -window root -crop 160x64+1120+0 +repage "$OUT/tray_icon.png"

# The reference: the page's pixels as the screen shows them, and the CLI's clipboard text
# for exactly that region.
import -window root -crop "${PAGE_W}x${PAGE_H}+$PAGE_X+$PAGE_Y" +repage "$T/region.png"
[ "$(compare -metric AE "$T/region.png" "$T/page.png" null: 2>&1)" = 0 ] ||
  fail "the page is not shown pixel for pixel"
(cd "$APP" && ./kelvora-dxa-cli report "$T/region.png" >"$T/expected.txt" 2>"$T/cli.log") ||
  fail "kelvora-dxa-cli report failed on the region"

visible_window_named() {
  local w
  for w in $(xdotool search --name "$1" 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && return 0
  done
  return 1
}
overlay_up() {
  local w
  for w in $(xdotool search --class '^kelvora-dxa$' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' || continue
    xwininfo -id "$w" | grep -q 'Width: 1280' && xwininfo -id "$w" | grep -q 'Height: 1024' &&
      return 0
  done
  return 1
}
overlay_gone() { ! overlay_up; }
menu_up() {
  local w geo height
  for w in $(xdotool search --class '^kelvora-dxa$' 2>/dev/null); do
    geo=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'IsViewable' <<<"$geo" || continue
    height=$(awk '/Height:/ {print $2}' <<<"$geo")
    [ "$height" -ge 50 ] && [ "$height" -le 200 ] && return 0
  done
  return 1
}

# --- capture: a click on the icon itself, then a drag from the lower right to the upper left
xdotool mousemove "$ICON_X" "$ICON_Y" click 1
wait_for 10 overlay_up || fail "no overlay after a click on the tray icon"
sleep 0.3
x1=$PAGE_X
y1=$PAGE_Y
x2=$((PAGE_X + PAGE_W))
y2=$((PAGE_Y + PAGE_H))
xdotool mousemove $x2 $y2 mousedown 1
for step in 1 2 3 4; do
  xdotool mousemove $((x2 - (x2 - x1) * step / 5)) $((y2 - (y2 - y1) * step / 5))
  sleep 0.05
done
xdotool mousemove $x1 $y1
sleep 0.3
import -window root "$OUT/overlay_drag.png"
xdotool mouseup 1
wait_for 10 visible_window_named '^Multiple Pages$' || fail "no \"Multiple Pages\" question"
sleep 0.3
import -window root "$OUT/multiple_pages.png"
xdotool key n # the "No" button's mnemonic

clipboard_has_report() {
  timeout 5 xclip -o -selection clipboard 2>/dev/null >"$T/clipboard.txt" &&
    grep -q -- '--- DEBUG EXTRACTED DICTIONARY ---' "$T/clipboard.txt"
}
wait_for 180 clipboard_has_report || fail "no report reached the clipboard"
cmp -s "$T/clipboard.txt" "$T/expected.txt" || {
  diff "$T/expected.txt" "$T/clipboard.txt" | head -40
  fail "the clipboard differs from kelvora-dxa-cli report on the same region"
}
echo "clipboard holds the report ($(wc -c <"$T/clipboard.txt") bytes)"

raw=$(ls "$APP"/debug/*_1_raw.png 2>/dev/null | head -n 1)
[ -n "$raw" ] || fail "no debug capture in $APP/debug"
cp "$raw" "$OUT/capture_raw.png"
[ "$(compare -metric AE "$raw" "$T/page.png" null: 2>&1)" = 0 ] ||
  fail "the captured image is not the page's pixels (overlay or offset in the grab?)"
[ "$(ls "$APP"/debug | wc -l)" -eq 3 ] || fail "debug files: $(ls "$APP"/debug)"
[ ! -e "$APP/error.log" ] || fail "error.log written: $(cat "$APP/error.log")"
[ -f "$APP/report_macro.txt" ] || fail "report_macro.txt not beside the program"

# --- a second session cancelled with Escape leaves everything as it was
sleep 1
xdotool mousemove "$ICON_X" "$ICON_Y" click 1
wait_for 10 overlay_up || fail "no overlay for the second session"
xdotool key Escape
wait_for 10 overlay_gone || fail "Escape left the overlay open"
kill -0 $TRAY_PID 2>/dev/null || fail "the program ended after Escape"

# --- "Exit" from the tray menu
sleep 0.5
xdotool mousemove "$ICON_X" "$ICON_Y" click 3
wait_for 10 menu_up || fail "the tray menu did not open"
sleep 0.3
import -window root "$OUT/tray_menu.png"
xdotool key Up Return # the last item, "Exit"
for _ in $(seq 100); do
  kill -0 $TRAY_PID 2>/dev/null || break
  sleep 0.1
done
kill -0 $TRAY_PID 2>/dev/null && fail "the program did not end on Exit"
wait $TRAY_PID
status=$?
[ $status -eq 0 ] || fail "exit status $status"

timeout 5 xclip -o -selection clipboard >"$T/after_exit.txt" 2>/dev/null ||
  fail "nothing to paste after Exit: the clipboard went with the program"
cmp -s "$T/after_exit.txt" "$T/expected.txt" || fail "after Exit the clipboard holds something else"

echo "PASS: capture, clipboard, Escape and Exit on the desktop; screenshots in $OUT"
