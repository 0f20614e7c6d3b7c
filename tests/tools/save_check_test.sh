#!/bin/sh
# velmora-tool save-check on saves made before and after a script edit.
#   save_check_test.sh VELMORA VELMORA_TOOL GAME_DIR WORK_DIR
set -u
velmora=$1
tool=$2
work=$4
rm -rf "$work"
mkdir -p "$work"
cp -RL "$3" "$work/game"
game=$work/game
failed=0
check() {  # check EXPECTED_STATUS EXPECTED_LINE SAVE...
  status=$1
  line=$2
  shift 2
  out=$("$tool" save-check "$game" "$@")
  got=$?
  [ "$got" = "$status" ] || { echo "exit status $got, expected $status: $out"; failed=1; }
  printf '%s\n' "$out" | grep -qxF -- "$line" || { echo "missing: $line"; echo "got: $out"; failed=1; }
}

"$velmora" "$game" -headless -frames 10 >/dev/null 2>&1
cp "$game/slot1.dat" "$work/before.dat"
printf 'not a save at all\n' >"$work/garbage.dat"
check 0 "$work/before.dat: loads as it is" "$work/before.dat"

# Two lines inserted at the top move both saved places (the call and the save).
{ printf '; a new first line\n[var name=f.new data=1]\n'; cat "$3/main.iet"; } >"$game/main.iet"
check 0 "$work/before.dat: loads repaired: main.iet block 2 -> 3, main.iet block 5 -> 6" "$work/before.dat"
# A save made after the edit loads as it is.
rm -f "$game/saveg.dat" "$game/system.dat"
"$velmora" "$game" -headless -frames 10 >/dev/null 2>&1
cp "$game/slot1.dat" "$work/after.dat"
check 0 "$work/after.dat: loads as it is" "$work/after.dat"

# The saved block deleted, and a file that is no save: both fail, and so does the run.
grep -v 'save file=slot1.dat' "$3/main.iet" >"$game/main.iet"
check 1 "$work/before.dat: fails: the saved place is no longer in main.iet block 5" "$work/before.dat"
check 1 "$work/garbage.dat: fails: not a save file" "$work/after.dat" "$work/garbage.dat"
check 2 "" 2>/dev/null
exit $failed
