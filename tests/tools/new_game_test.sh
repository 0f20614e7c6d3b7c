#!/bin/sh
# velmora-tool new writes a starter game that lints clean and runs: a click on its start
# button reaches the first scene. It never writes into a folder that holds something.
# usage: new_game_test.sh VELMORA_TOOL VELMORA WORK_DIR
set -u
tool="$1"; velmora="$2"; work="$3"
rm -rf "$work" && mkdir -p "$work"
"$tool" new "$work/game" >/dev/null || { echo "new failed"; exit 1; }
lint=$("$tool" lint "$work/game")
[ "$lint" = "2 scenario files, 0 errors, 0 warnings" ] || { echo "the starter game does not lint clean:"; echo "$lint"; exit 1; }
# The start button spans 280-520 x 270-330.
printf 'frame 60 move 400 300\nframe 61 click\n' > "$work/input"
"$velmora" "$work/game" -headless -frames 300 -input "$work/input" -dumpvars "$work/vars.txt" 2>"$work/log.txt" ||
  { echo "the starter game did not run"; cat "$work/log.txt"; exit 1; }
for expected in "plays=1" "scene=first"; do
  grep -qxF "$expected" "$work/vars.txt" || { echo "missing $expected"; cat "$work/vars.txt" "$work/log.txt"; exit 1; }
done
[ -s "$work/log.txt" ] && { echo "the starter game logged:"; cat "$work/log.txt"; exit 1; }
before=$(cat "$work/game/main.iet")
printf 'mine\n' > "$work/game/notes.txt"
"$tool" new "$work/game" 2>/dev/null && { echo "new wrote into a folder that holds files"; exit 1; }
[ "$(cat "$work/game/main.iet")" = "$before" ] || { echo "new changed an existing game"; exit 1; }
echo "the starter game runs"
