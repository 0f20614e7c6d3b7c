#!/bin/sh
# The bundled demo runs headless for 1,800 frames with a click every 30 frames and logs
# no error (block errors read "file(line): [tag ...] message").
# usage: demo_smoke.sh VELMORA DEMO_DIR WORK_DIR
set -u
velmora="$1"; demo="$2"; work="$3"
mkdir -p "$work"
"$velmora" "$demo" -headless -frames 1800 -autoclick 30 -screenshot "$work/last.png" 2>"$work/log"
status=$?
[ "$status" -eq 0 ] || { echo "the demo did not run ($status)"; cat "$work/log"; exit 1; }
if grep -n '): \[' "$work/log"; then echo "the demo logged errors"; exit 1; fi
grep -q 'title screen ready' "$work/log" || { echo "the title screen never came up"; cat "$work/log"; exit 1; }
[ -s "$work/last.png" ] || { echo "no screenshot"; exit 1; }
echo "demo ran clean"
