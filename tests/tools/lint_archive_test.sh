#!/bin/sh
# lint finds errors in scenario files inside a game's root archive, and a loose file of
# the same name wins over the archived one, as in the engine.
# usage: lint_archive_test.sh VELMORA_TOOL WORK_DIR
set -u
tool="$1"; work="$2"
rm -rf "$work" && mkdir -p "$work/src/scen" "$work/game"
printf '[WINDOWS]\nCHARSET=UTF-8\n' > "$work/game/system.ini"
printf 'text\n[else]\n' > "$work/src/scen/bad.iet"
printf 'text\n' > "$work/src/good.iet"
"$tool" pack "$work/game/root.pfs" "$work/src" --charset utf8 >/dev/null || { echo "pack failed"; exit 1; }
out=$("$tool" lint "$work/game"); status=$?
[ "$status" -eq 1 ] || { echo "expected exit 1, got $status: $out"; exit 1; }
[ "$out" = 'root.pfs:scen\bad.iet(2): else に対応する if が見つかりません。' ] || { echo "unexpected output: $out"; exit 1; }
mkdir -p "$work/game/scen" && printf 'fixed\n' > "$work/game/scen/bad.iet"
out=$("$tool" lint "$work/game"); status=$?
[ "$status" -eq 0 ] || { echo "the loose file should win: $status $out"; exit 1; }
echo "lint reads archives"
