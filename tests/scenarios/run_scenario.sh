#!/bin/sh
# Runs one scenario game headless and checks what it left behind.
#   run_scenario.sh VELMORA GAME_DIR WORK_DIR [VELMORA_TOOL]
# Files of a scenario folder besides the game itself:
#   args             options after "-headless" (e.g. -frames 60 -autoclick 10)
#   input            a timed input script, passed as -input
#   expected.status  the exit status (default 0)
#   expected.vars    lines name=value that must appear in the variable dump;
#                    a line !name means the variable must not exist
#   expected.log     lines that must appear, exactly, in the log (standard error)
#   expected.png     the last drawn frame (-screenshot), each channel of each pixel
#                    within 2 (compared by "velmora-tool imgdiff"); after an intended
#                    change of the picture, look at WORK_DIR/screenshot.png and copy it
set -u
velmora=$1
game=$2
work=$3
tool=${4:-}
mkdir -p "$work"
# The game runs from a copy: what it saves (the global and system data at its exit,
# saves and autosaves) stays in the work folder and never carries over to the next run.
rm -rf "$work/game"
cp -RL "$game" "$work/game"
game=$work/game
args=""
[ -f "$game/args" ] && args=$(cat "$game/args")
[ -f "$game/input" ] && args="$args -input $game/input"
[ -f "$game/expected.png" ] && args="$args -screenshot $work/screenshot.png"
expected_status=0
[ -f "$game/expected.status" ] && expected_status=$(cat "$game/expected.status")

# shellcheck disable=SC2086
"$velmora" "$game" -headless $args -dumpvars "$work/vars.txt" >"$work/stdout.txt" 2>"$work/log.txt"
status=$?
failed=0
report() {
  echo "$game: $*"
  failed=1
}

[ "$status" = "$expected_status" ] || report "exit status $status, expected $expected_status"

if [ -f "$game/expected.vars" ]; then
  [ -f "$work/vars.txt" ] || : >"$work/vars.txt"
  while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
      "" | "#"*) continue ;;
      "!"*)
        name=${line#!}
        if grep -q -F -- "$name=" "$work/vars.txt" && cut -d= -f1 "$work/vars.txt" | grep -qxF -- "$name"; then
          report "variable $name exists: $(grep -F -- "$name=" "$work/vars.txt" | head -1)"
        fi
        ;;
      *)
        if ! grep -qxF -- "$line" "$work/vars.txt"; then
          name=${line%%=*}
          actual=$(grep -F -- "$name=" "$work/vars.txt" | while IFS= read -r v; do
            [ "${v%%=*}" = "$name" ] && echo "$v"; done)
          report "expected $line, got ${actual:-nothing}"
        fi
        ;;
    esac
  done <"$game/expected.vars"
fi

if [ -f "$game/expected.log" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    [ -z "$line" ] && continue
    grep -qxF -- "$line" "$work/log.txt" || report "log line missing: $line"
  done <"$game/expected.log"
fi

if [ -f "$game/expected.png" ]; then
  if [ -z "$tool" ]; then
    report "expected.png needs the velmora-tool path"
  elif ! difference=$("$tool" imgdiff "$work/screenshot.png" "$game/expected.png" 2 2>&1); then
    report "screenshot differs from expected.png: $difference (see $work/screenshot.png)"
  fi
fi

if [ "$failed" -ne 0 ]; then
  echo "--- log (first 40 lines) ---"
  head -40 "$work/log.txt"
  echo "--- variables ---"
  cat "$work/vars.txt" 2>/dev/null
fi
exit "$failed"
