#!/bin/sh
# The game of docs/quickstart.md, taken from the page itself (its code blocks marked
# "file=NAME"), lints clean and runs headless: a click on the first bar picks the forest.
# usage: quickstart_test.sh VELMORA VELMORA_TOOL QUICKSTART_MD WORK_DIR
set -u
velmora="$1"; tool="$2"; page="$3"; work="$4"
rm -rf "$work" && mkdir -p "$work/game"
awk -v dir="$work/game" '
  /^```/ && !inside { inside = 1; file = ""; if (match($0, /file=[^ ]+/)) file = substr($0, RSTART + 5, RLENGTH - 5); next }
  /^```/ && inside { inside = 0; file = ""; next }
  inside && file != "" { print > (dir "/" file) }
' "$page"
for name in system.ini main.iet macro.iet; do
  [ -f "$work/game/$name" ] || { echo "the page has no block file=$name"; exit 1; }
done
lint=$("$tool" lint "$work/game"); status=$?
[ "$status" -eq 0 ] && [ "$lint" = "2 scenario files, 0 errors, 0 warnings" ] ||
  { echo "the quickstart game does not lint clean:"; echo "$lint"; exit 1; }
# The forest bar spans 120-520 x 100-140 of the 640x360 screen.
printf 'frame 60 move 320 120\nframe 61 click\n' > "$work/input"
"$velmora" "$work/game" -headless -frames 400 -input "$work/input" -dumpvars "$work/vars.txt" 2>"$work/log.txt"
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/log.txt"; exit 1; }
for expected in "choice=forest" "visits=1" "result=the forest"; do
  grep -qxF "$expected" "$work/vars.txt" || { echo "missing $expected in:"; cat "$work/vars.txt" "$work/log.txt"; exit 1; }
done
[ -s "$work/log.txt" ] && { echo "the game logged:"; cat "$work/log.txt"; exit 1; }
echo "the quickstart game runs"
