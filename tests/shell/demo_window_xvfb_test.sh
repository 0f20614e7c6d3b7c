#!/bin/sh
# The bundled demo in a real window under Xvfb: the title screen comes up, a click on
# its start button plays the street scene with its rule transitions and returns to the
# title, and a close request (Alt+F4) ends the program cleanly. Fails on any block
# error in the log ("file(line): [tag ...] message") and on a missing first-frame
# report. Exits 77 (skipped) only when no X server can be started.
# usage: demo_window_xvfb_test.sh VELMORA DEMO_DIR WORK_DIR
set -u
velmora="$1"; demo="$2"; work="$3"
rm -rf "$work"
mkdir -p "$work"
. "$(dirname "$0")/xvfb_server.sh"
start_xvfb "$work" 1920x1080x24
# The game writes its global data at the close; a copy keeps the source tree clean.
cp -r "$demo" "$work/game"
# The X11 client libraries keep allocations until exit that the leak checker reports;
# leaks in our own code are caught by the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
# Stops the test with the log when the demo does not do what it should.
fail() {
  echo "$1"
  kill "$pid" 2>/dev/null
  cat "$work/log"
  exit 1
}
# Waits up to $2 tenths of a second for at least $3 lines of the log matching $1.
wait_for_log() {
  for i in $(seq "$2"); do
    [ "$(grep -c "$1" "$work/log")" -ge "$3" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
VELMORA_FIRST_FRAME_REPORT=1 "$velmora" "$work/game" -frames 36000 2>"$work/log" &
pid=$!
wid=$(find_window "$pid" 200) || fail "no window appeared"
wait_for_log "title screen ready" 300 1 || fail "the title screen never came up"
# The start button: 320 by 72 pixels at 480, 380.
click_in_window "$wid" 640 416
wait_for_log "to the street" 300 1 || fail "the start button did not react"
# The story scene after the street waits for a click on each page: click beside the
# buttons until the title is back.
back=0
for i in $(seq 90); do
  wait_for_log "title screen ready" 10 2 && { back=1; break; }
  click_in_window "$wid" 100 650
done
[ "$back" = 1 ] || fail "the title did not come back"
xdotool key --clearmodifiers alt+F4
wait_for_exit "$pid" 300 || fail "the windowed demo failed ($?)"
if grep -n '): \[' "$work/log"; then echo "the demo logged errors"; exit 1; fi
grep -q '^velmora: first frame presented: ' "$work/log" || fail "no first-frame report"
echo "windowed demo ran clean"
