#!/bin/sh
# Ends that do not come from the game go through the orderly shutdown (the variable
# dump is written) and exit 0: SIGTERM and SIGINT during a headless run, then in a real
# window under Xvfb a quick click (press and release at once) that must reach the game,
# the window destroyed by another program, and the X server going away.
# Exits 77 (skipped) only for the window part when no X server can be started.
# usage: abrupt_end_test.sh VELMORA GAME_DIR WORK_DIR
set -u
velmora="$1"; game="$2"; work="$3"
# A copy of the game: what the close saves stays out of the source tree.
mkdir -p "$work"; rm -rf "$work/game"; cp -RL "$game" "$work/game"; game="$work/game"
mkdir -p "$work"
. "$(dirname "$0")/xvfb_server.sh"

fail() {
  echo "$*"; cat "$work/log" 2>/dev/null; exit 1
}

# run_until_signal SIGNAL: a headless run (no frame limit) ended by the signal.
run_until_signal() {
  rm -f "$work/vars"
  "$velmora" "$game" -headless -log 1 -dumpvars "$work/vars" 2>"$work/log" &
  pid=$!
  # The signal must come once the game runs: a slow start (sanitizers, a busy machine)
  # would otherwise meet it before the engine has installed its handlers.
  tries=0
  until grep -q 'started' "$work/log" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || { kill -9 "$pid"; fail "SIG$1: the game never started"; }
    sleep 0.1
  done
  kill -"$1" "$pid"
  wait_for_exit "$pid" 100
  status=$?
  [ "$status" -eq 0 ] || fail "SIG$1: exit status $status"
  grep -q '^t.started=1$' "$work/vars" || fail "SIG$1: no variable dump"
}
run_until_signal TERM
run_until_signal INT

start_xvfb "$work" 1024x768x24
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"  # as in window_xvfb_test.sh

# start_window: the game in a window; sets pid and wid.
start_window() {
  rm -f "$work/vars"
  "$velmora" "$game" -dumpvars "$work/vars" 2>"$work/log" &
  pid=$!
  wid=$(find_window "$pid" 100) || { kill "$pid"; fail "no window appeared"; }
  sleep 0.5
}

start_window
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool mousemove --window "$wid" 100 100
sleep 0.3
xdotool click 1
sleep 0.5
xdotool windowclose "$wid"
wait_for_exit "$pid" 100 || fail "a window destroyed from outside left the program running"
grep -q '^t.clicked=1$' "$work/vars" || fail "the quick click was lost"
grep -q 'the window was destroyed from outside' "$work/log" || fail "the destroyed window was not reported"

start_window
kill "$xvfb_pid"
wait_for_exit "$pid" 100 || fail "a lost display left the program running"
grep -q '^t.started=1$' "$work/vars" || fail "a lost display skipped the variable dump"
grep -q 'the connection to the display was lost' "$work/log" || fail "the lost display was not reported"
echo "abrupt ends handled"
