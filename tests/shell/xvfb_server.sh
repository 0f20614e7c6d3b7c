# Sourced by the window tests: start_xvfb WORK_DIR SCREEN starts an X server of the
# test's own on a display number the server picks itself (-displayfd), so that tests of
# other builds starting X servers at the same moment cannot take the same number, sets
# DISPLAY, and stops the server when the test's shell exits. Exits 77 (skipped) when no
# X server can be started here.
start_xvfb() {
  command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed; skipped"; exit 77; }
  command -v xdotool >/dev/null 2>&1 || { echo "xdotool is missing (scripts/install-deps)"; exit 1; }
  rm -f "$1/display"
  Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
  for i in $(seq 100); do
    [ -s "$1/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$1/display" ]; then
    echo "Xvfb cannot start here; skipped"; cat "$1/xvfb.log"; exit 77
  fi
  DISPLAY=":$(head -n 1 "$1/display")"
  export DISPLAY
}

# Prints the id of process $1's visible window, waiting up to $2 tenths of a second for
# it; fails when none appears.
find_window() {
  for i in $(seq "$2"); do
    found=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | tail -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

# Focuses window $1, moves the pointer to ($2, $3) in it and clicks the left button.
click_in_window() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.3
  xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
}

# Waits up to $2 tenths of a second for the child process $1 to end and returns its exit
# status; a process still running then is killed and reported.
wait_for_exit() {
  for i in $(seq "$2"); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    echo "the window did not close"
    kill "$1"
    return 1
  fi
  wait "$1"
}
