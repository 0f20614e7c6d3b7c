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
