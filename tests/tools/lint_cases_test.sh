#!/bin/sh
# velmora-tool lint on small broken games, one mistake each: every case writes main.iet
# (and any other file it names) into a fresh UTF-8 game and expects the exact output and
# exit status. A game with only a warning passes unless --strict is given.
# usage: lint_cases_test.sh VELMORA_TOOL WORK_DIR
set -u
tool="$1"; work="$2"
failures=0

# lint_case NAME EXPECTED_RC EXPECTED_OUTPUT MAIN_IET [LINT_OPTION]
lint_case() {
  name="$1"; expected_rc="$2"; expected="$3"; script="$4"; option="${5:-}"
  game="$work/$name"
  mkdir -p "$game"
  printf '[WINDOWS]\nCHARSET=UTF-8\n' > "$game/system.ini"
  printf '%s' "$script" > "$game/main.iet"
  out=$("$tool" lint "$game" $option); rc=$?
  if [ "$rc" -ne "$expected_rc" ] || [ "$out" != "$expected" ]; then
    echo "FAIL $name: exit $rc (expected $expected_rc)"
    echo "--- got:"; echo "$out"; echo "--- expected:"; echo "$expected"
    failures=$((failures + 1))
  fi
}

rm -rf "$work" && mkdir -p "$work"
one_error="1 scenario file, 1 error, 0 warnings"

lint_case parser_error 1 "main.iet(2): else に対応する if が見つかりません。 (this [else] has no [if] before it)
$one_error" '[exit]
[else]
'
lint_case unknown_tag 1 "main.iet(1): unknown tag [nosuch]: neither built in nor a macro
$one_error" '[nosuch]
'
lint_case unknown_parameter 1 "main.iet(2): [lydel] has no parameter \"colour\"
$one_error" '
[lydel id=a colour=1]
'
lint_case wrong_kind 1 "main.iet(1): [wait] \"time\" needs a value of kind integer, not \"1s\"
$one_error" '[wait time=1s]
'
lint_case wrong_choice 1 "main.iet(1): [anime] \"mode\" needs one of init,add,end, not \"start\"
$one_error" '[anime mode=start id=a]
'
lint_case word_without_name 1 "main.iet(1): [wait]: \"100\" has no parameter name (a missing \"=\"?)
$one_error" '[wait 100]
'
lint_case missing_required 1 "main.iet(1): [lydel] needs the parameter \"id\"
$one_error" '[lydel]
'
lint_case unknown_var_function 1 "main.iet(1): [var] has no function \"nosuch\"
$one_error" '[var name=x system=nosuch]
'
lint_case missing_label 1 "main.iet(2): [jump] jumps to the label *nowhere, which main.iet does not define
$one_error" '*start
[jump label=nowhere]
'
lint_case missing_script 1 "main.iet(1): [call] names the script \"other.iet\", which the game does not have
$one_error" '[call file=other.iet label=start]
'
lint_case missing_handler_label 1 "main.iet(1): [setonclick] jumps to the label *gone, which main.iet does not define
$one_error" '[setonclick id=a label=gone]
'
lint_case missing_image 1 "main.iet(1): [lyc] \"file\": the image \"bg/none\" is in neither the game folder nor its archives
$one_error" '[lyc id=a file=bg/none]
[flip]
'
lint_case missing_macro_file 1 "main.iet(1): [macroadd] \"file\": the script \"mine.iet\" is in neither the game folder nor its archives
$one_error" '[macroadd file=mine.iet]
'
lint_case duplicate_label 1 "main.iet(3): label *a is defined again (first on line 1); jumps reach only the last one
$one_error" '*a
[exit]
*a
'
lint_case unclosed_tag 1 "main.iet(1): [lydel] takes \"[trans\" as a parameter: a \"]\" or a closing quote is probably missing
$one_error" '[lydel id=a
[trans type=1 time=10]
'
lint_case unclosed_quote_at_end 1 "main.iet(2): a quoted value is never closed: the tag opened here reaches the end of the file
$one_error" '[exit]
[lydel id="a]
'
lint_case unclosed_quote 1 "main.iet(1): [lydel] takes \"[trans\" as a parameter: a \"]\" or a closing quote is probably missing
$one_error" '[lydel id="a]
[trans type=1 time=10 rule="r"]
'
lint_case unclosed_if 1 "main.iet(1): this [if] is never closed with [/if]
$one_error" '[if estimate=1]
[exit]
'
back_page="main.iet(1): warning: this changes the back page, but no [flip] or [trans] shows it before the click wait on line 3
1 scenario file, 0 errors, 1 warning"
back_page_script='[lyc id=a width=8 height=8 color=FF0000]
[lyprop id=a left=10]
[wait time=100 input=1]
'
lint_case back_page_not_shown 0 "$back_page" "$back_page_script"
lint_case back_page_strict 1 "$back_page" "$back_page_script" --strict

# What is right stays quiet: a macro from macroadd, "$" values, labels across files,
# and drawing that a trans shows.
mkdir -p "$work/clean"
printf '*hello\n[return]\n' > "$work/clean/mine.iet"
printf '*there\n[return]\n' > "$work/clean/sub.iet"
lint_case clean 0 "3 scenario files, 0 errors, 0 warnings" '[macroadd file=mine.iet]
[hello who=1]
[wait time=$t.delay]
[call file=sub label=there]
[lyc id=a width=8 height=8 color=0x80FF0000]
[trans type=1 time=100]
[wait time=1 input=1]
'
[ "$failures" -eq 0 ] || exit 1
echo "lint cases pass"
