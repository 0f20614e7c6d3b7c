#!/bin/sh
# Starts the engine on a small game in a real window under Xvfb, clicks into it and
# closes it with Alt+F4 (a window button). Checks that the click advanced the script and
# that the program ended by itself through the window's close path, and the window's
# class name.
# Exits 77 (skipped) only when no X server can be started.
# usage: window_xvfb_test.sh VELMORA GAME_DIR WORK_DIR
set -u
velmora="$1"; game="$2"; work="$3"
# A copy of the game: what the close saves stays out of the source tree.
mkdir -p "$work"; rm -rf "$work/game"; cp -RL "$game" "$work/game"; game="$work/game"
mkdir -p "$work"
rm -f "$work/vars" "$work/log"
. "$(dirname "$0")/xvfb_server.sh"
start_xvfb "$work" 1024x768x24
# The X11 client libraries (Xlib, D-Bus) keep allocations until exit that the leak
# checker reports; leaks in our own code are caught by the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
"$velmora" "$game" -dumpvars "$work/vars" 2>"$work/log" &
pid=$!
wid=$(find_window "$pid" 100) || { echo "no window appeared"; kill "$pid"; exit 1; }
xprop -id "$wid" WM_CLASS | grep -q '"Velmora"' || { echo "the window class is not Velmora"; xprop -id "$wid" WM_CLASS; kill "$pid"; exit 1; }
sleep 0.5
click_in_window "$wid" 100 100
sleep 0.5
xdotool key --clearmodifiers alt+F4
wait_for_exit "$pid" 100 || { echo "xvfb run failed ($?)"; cat "$work/log"; exit 1; }
grep -q '^t.started=1$' "$work/vars" || { echo "the game did not start"; cat "$work/log"; exit 1; }
grep -q '^t.clicked=1$' "$work/vars" || { echo "the click did not reach the game"; cat "$work/log"; exit 1; }
echo "window test passed"
