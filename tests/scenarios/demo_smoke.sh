#!/bin/sh
# The bundled demo runs headless for 1,800 frames with a click every 30 frames and logs
# no error (block errors read "file(line): [tag ...] message").
# usage: demo_smoke.sh VELMORA DEMO_DIR WORK_DIR
set -u
velmora="$1"; demo="$2"; work="$3"
mkdir -p "$work"
# A copy, so that what the demo saves stays out of the source tree.
rm -rf "$work/demo"
cp -RL "$demo" "$work/demo"
demo=$work/demo
"$velmora" "$demo" -headless -frames 1800 -autoclick 30 -screenshot "$work/last.png" 2>"$work/log"
status=$?
[ "$status" -eq 0 ] || { echo "the demo did not run ($status)"; cat "$work/log"; exit 1; }
if grep -n '): \[' "$work/log"; then echo "the demo logged errors"; exit 1; fi
grep -q 'title screen ready' "$work/log" || { echo "the title screen never came up"; cat "$work/log"; exit 1; }
[ -s "$work/last.png" ] || { echo "no screenshot"; exit 1; }
# Quick save and load (after the opening movie): S on the title screen saves, L a little later loads it back
# (the script then resumes inside the save's subroutine and logs its line once more).
printf 'frame 300 key 83\nframe 360 key 76\n' >"$work/quick.input"
"$velmora" "$demo" -headless -frames 480 -input "$work/quick.input" 2>"$work/quick.log"
[ "$?" -eq 0 ] || { echo "the quick save run failed"; cat "$work/quick.log"; exit 1; }
if grep -n '): \[' "$work/quick.log"; then echo "the quick save run logged errors"; exit 1; fi
# The log folds the second line into "the line above was repeated 1 more times".
grep -q 'saved to quick.dat' "$work/quick.log" && grep -q 'repeated 1 more' "$work/quick.log" &&
  ! grep -q 'no quick.dat' "$work/quick.log" ||
  { echo "S then L should log the save line twice"; cat "$work/quick.log"; exit 1; }
[ -s "$demo/savedata/quick.dat" ] || { echo "no quick.dat"; exit 1; }
echo "demo ran clean"
