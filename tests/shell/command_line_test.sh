#!/bin/sh
# The engine's command line, one case a line: the exit status, a text the terminal
# must show (or "-" for none), a text it must not show (or "-"), then the arguments
# (GAME stands for a small test game). Runs without a display unless -headless is given.
# usage: command_line_test.sh VELMORA GAME_DIR
set -u
velmora="$1"; game="$2"
failures=0
# A copy of the game: what its runs save stays out of the source tree.
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -RL "$game" "$copy/cli_game"
game="$copy/cli_game"

run_case() {
  expected_rc="$1"; shown="$2"; hidden="$3"; shift 3
  args=""
  for word in "$@"; do
    [ "$word" = GAME ] && word="$game"
    args="$args '$word'"
  done
  out=$(eval "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LANG=${case_lang:-C.UTF-8} LC_ALL= LC_MESSAGES= \"$velmora\" $args" 2>&1)
  rc=$?
  problem=""
  [ "$rc" -eq "$expected_rc" ] || problem="exit status $rc, expected $expected_rc"
  if [ "$shown" != - ] && ! printf '%s' "$out" | grep -qF -- "$shown"; then problem="$problem; missing: $shown"; fi
  if [ "$hidden" != - ] && printf '%s' "$out" | grep -qF -- "$hidden"; then problem="$problem; unexpected: $hidden"; fi
  if [ -n "$problem" ]; then
    echo "FAIL velmora$args: $problem"; echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

usage="usage: velmora [GAME_DIR] [options]"
frames="-frames needs a whole number from 0 to 2147483647"
jp="指定された場所は見つかりません。"
en="(en) the script or label named here does not exist"

run_case 0 "$usage" - --help
run_case 0 "$usage" - -h
run_case 0 "$usage" - GAME -headless -h
run_case 2 "$frames, not 'abc'" - GAME -headless -frames abc
run_case 2 "$frames, not '12x'" - GAME -headless -frames 12x
run_case 2 "$frames, not '99999999999'" - GAME -headless -frames 99999999999
run_case 2 "$frames (velmora --help" - GAME -headless -frames
run_case 2 "-autoclick needs a whole number" - GAME -headless -autoclick -3
run_case 2 "-log needs a whole number from 1 to 3, not '4'" - GAME -headless -log 4
run_case 2 "-log-lang needs 'en' or 'ja', not 'fr'" - GAME -headless -log-lang fr
run_case 2 "-dumpvars needs a file name" - GAME -headless -dumpvars
run_case 1 "there is no game folder $(pwd)/no_such_game" - no_such_game -headless
run_case 1 "no display to open the game window on" - GAME -frames 5
run_case 0 "-framse is not an engine switch (did you mean -frames?)" - GAME -headless -framse 3
run_case 0 "-Headless is not an engine switch (did you mean -headless?)" - GAME -headless -Headless
run_case 0 - "not an engine switch" GAME -headless -mygameflag 3
run_case 1 "-headless takes no value: '$game' is kept" - -headless GAME
# -log turns the log on whatever system.ini says; the English follows unless asked not to.
run_case 0 - "$jp" GAME -headless
run_case 0 "$jp" - GAME -headless -log 1
run_case 0 "$en" - GAME -headless -log 1
run_case 0 "$jp" "(en)" GAME -headless -log 1 -log-lang ja
case_lang=ja_JP.UTF-8
run_case 0 "$jp" "(en)" GAME -headless -log 1
run_case 0 "$en" - GAME -headless -log 1 -log-lang en

[ "$failures" -eq 0 ] || exit 1
echo "command-line cases pass"
