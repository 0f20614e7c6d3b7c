#!/bin/sh
# lint finds errors in scenario files inside a game's root archive, and a loose file of
# the same name wins over the archived one, as in the engine.
# usage: lint_archive_test.sh VELMORA_TOOL WORK_DIR
set -u
tool="$1"; work="$2"
rm -rf "$work" && mkdir -p "$work/src/scen" "$work/game"
printf '[WINDOWS]\nCHARSET=UTF-8\n' > "$work/game/system.ini"
printf '[exit]\n[else]\n' > "$work/src/scen/bad.iet"
printf '[exit]\n' > "$work/src/good.iet"
"$tool" pack "$work/game/root.pfs" "$work/src" --charset utf8 >/dev/null || { echo "pack failed"; exit 1; }
out=$("$tool" lint "$work/game"); status=$?
[ "$status" -eq 1 ] || { echo "expected exit 1, got $status: $out"; exit 1; }
[ "$out" = 'root.pfs:scen\bad.iet(2): else に対応する if が見つかりません。 (this [else] has no [if] before it)
2 scenario files, 1 error, 0 warnings' ] || { echo "unexpected output: $out"; exit 1; }
mkdir -p "$work/game/scen" && printf '[exit]\n' > "$work/game/scen/bad.iet"
out=$("$tool" lint "$work/game"); status=$?
[ "$status" -eq 0 ] || { echo "the loose file should win: $status $out"; exit 1; }

# The charset comes from "system.ini" wherever the engine finds it: in the root archive
# of a shipped game, or as a loose file with an editor's byte-order mark. Read as
# Shift_JIS, the UTF-8 "あ" would swallow the "[" that opens the directive.
rm -rf "$work/src" "$work/game" && mkdir -p "$work/src" "$work/game"
printf '[WINDOWS]\nCHARSET=UTF-8\n' > "$work/src/system.ini"
printf '\343\201\202[&nope]\n' > "$work/src/main.iet"
"$tool" pack "$work/game/root.pfs" "$work/src" --charset utf8 >/dev/null || { echo "pack failed"; exit 1; }
expected='root.pfs:main.iet(1): 未知のプリプロセッサ &nope が見つかりました。無視されます。 (unknown directive &nope: ignored)
1 scenario file, 1 error, 0 warnings'
out=$("$tool" lint "$work/game")
[ "$out" = "$expected" ] || { echo "system.ini in the archive was not read: $out"; exit 1; }
rm "$work/game/root.pfs" && cp "$work/src/main.iet" "$work/game/"
printf '\357\273\277[WINDOWS]\nCHARSET=UTF-8\n' > "$work/game/system.ini"
out=$("$tool" lint "$work/game")
[ "$out" = 'main.iet(1): 未知のプリプロセッサ &nope が見つかりました。無視されます。 (unknown directive &nope: ignored)
1 scenario file, 1 error, 0 warnings' ] ||
  { echo "system.ini with a byte-order mark was not read: $out"; exit 1; }
echo "lint reads archives"
