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
export VELMORA="$velmora" WORK="$work"
# The X11 client libraries keep allocations until exit that the leak checker reports;
# leaks in our own code are caught by the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
sh -c '
  # Waits up to $2 tenths of a second for at least $3 lines of the log matching $1.
  wait_for_log() {
    for i in $(seq "$2"); do
      [ "$(grep -c "$1" "$WORK/log")" -ge "$3" ] && return 0
      kill -0 "$pid" 2>/dev/null || return 1
      sleep 0.1
    done
    return 1
  }
  VELMORA_FIRST_FRAME_REPORT=1 "$VELMORA" "$WORK/game" -frames 36000 2>"$WORK/log" &
  pid=$!
  wid=""
  for i in $(seq 200); do
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "no window appeared"; kill "$pid"; exit 1; }
  wait_for_log "title screen ready" 300 1 || { echo "the title screen never came up"; kill "$pid"; exit 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  # The start button: 320 by 72 pixels at 480, 380.
  xdotool mousemove --window "$wid" 640 416
  sleep 0.5
  xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
  wait_for_log "to the street" 300 1 || { echo "the start button did not react"; kill "$pid"; exit 1; }
  wait_for_log "title screen ready" 600 2 || { echo "the title did not come back"; kill "$pid"; exit 1; }
  xdotool key --clearmodifiers alt+F4
  for i in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then echo "the window did not close"; kill "$pid"; exit 1; fi
  wait "$pid"
'
status=$?
[ "$status" -eq 0 ] || { echo "the windowed demo failed ($status)"; cat "$work/log"; exit 1; }
if grep -n '): \[' "$work/log"; then echo "the demo logged errors"; exit 1; fi
grep -q '^velmora: first frame presented: ' "$work/log" || { echo "no first-frame report"; cat "$work/log"; exit 1; }
echo "windowed demo ran clean"
