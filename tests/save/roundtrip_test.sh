#!/bin/sh
# A game saved in one process and loaded in the next, over one save folder, and its
# global and system data across three runs; then the close autosave, which a -frames
# stop does not write and a SIGTERM (the close button's way) does.
#   roundtrip_test.sh VELMORA GAME_DIR WORK_DIR
set -u
velmora=$1
work=$3
rm -rf "$work"
mkdir -p "$work"
cp -RL "$2" "$work/game"
game=$work/game
failed=0
expect() {  # expect RUN name=value
  grep -qxF -- "$2" "$work/vars$1.txt" || { echo "run $1: expected $2, got: $(grep -F -- "${2%%=*}=" "$work/vars$1.txt" | head -1)"; failed=1; }
}
absent() {  # absent RUN name
  ! cut -d= -f1 "$work/vars$1.txt" | grep -qxF -- "$2" || { echo "run $1: $2 should not exist"; failed=1; }
}
run() {  # run N ARGS...
  n=$1
  shift
  "$velmora" "$game" -headless -dumpvars "$work/vars$n.txt" "$@" 2>"$work/log$n.txt" >/dev/null ||
    { echo "run $n: exit status $?"; failed=1; }
}

printf 'frame 40 move 50 40\nframe 41 click\n' >"$work/click.input"
printf 'frame 20 click\nframe 25 click\nframe 30 key 66\n' >"$work/key.input"
run 1 -frames 30
expect 1 spoiled=1
[ -f "$game/slot1.dat" ] || { echo "run 1 wrote no slot1.dat"; failed=1; }

run 2 -frames 90 -input "$work/click.input"
expect 2 g.runs=2
expect 2 s.runs=2
expect 2 score=42
expect 2 hero=Aiko
absent 2 t.scratch
absent 2 spoiled
absent 2 loadfailed
expect 2 clicked=1
expect 2 bg.left=10
expect 2 bg.top=20
expect 2 badge.width=10
expect 2 music.playing=1
# The alpha tween started again from 255 with the load and is under way.
alpha=$(grep '^bg.alpha=' "$work/vars2.txt" | cut -d= -f2)
[ -n "$alpha" ] && [ "$alpha" -lt 255 ] && [ "$alpha" -gt 55 ] || { echo "run 2: bg.alpha=$alpha, expected a tween under way"; failed=1; }

run 3 -frames 60 -input "$work/key.input"
expect 3 g.runs=3
expect 3 s.runs=3
expect 3 keyed=1
absent 3 second

# The -frames limit is a test stop: no close autosave. SIGTERM ends a run as the window's
# close button does: with autosave mode 1 it writes "autosave.dat".
closing=$work/closing
mkdir -p "$closing"
cp "$game/system.ini" "$closing/"
printf '[autosave allow=1]\n[var name=g.started data=1]\n[save]\n[wait time=1000000]\n' >"$closing/main.iet"
"$velmora" "$closing" -headless -frames 20 >/dev/null 2>&1
[ ! -e "$closing/autosave.dat" ] || { echo "-frames wrote the close autosave"; failed=1; }
rm -f "$closing/saveg.dat"
"$velmora" "$closing" -headless >/dev/null 2>&1 &
pid=$!
tries=0
while [ ! -e "$closing/saveg.dat" ] && [ "$tries" -lt 200 ]; do sleep 0.1; tries=$((tries + 1)); done
kill -TERM "$pid"
wait "$pid"
[ -s "$closing/autosave.dat" ] || { echo "a closed run wrote no autosave.dat"; failed=1; }

if [ "$failed" -ne 0 ]; then
  for n in 1 2 3; do echo "--- log $n"; head -20 "$work/log$n.txt"; done
  exit 1
fi
