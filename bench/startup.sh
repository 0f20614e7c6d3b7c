#!/bin/sh
# Start-up cost: over RUNS runs of the bundled demo (1280x720) in a real window (under
# Xvfb when there is no display), the time from process start to the first frame
# presented in the window, and the peak resident memory. Prints median, min and max.
#   first frame (proc): the engine's own figure (VELMORA_FIRST_FRAME_REPORT), measured
#                       from the process's creation as the kernel records it (exec and
#                       dynamic loading included; clock-tick resolution, 10 ms)
#   first frame (exec): the engine's wall-clock stamp of that moment minus a stamp
#                       taken just before the program is started (+1 ms of time(1))
#   from main:          from the top of main (dynamic loading left out)
#   peak RSS:           the whole run's maximum resident set, from time(1)
#   main thread cpu, waited for a cpu: the main thread's time on a CPU and in the
#                       scheduler's queue up to the first frame; on a busy machine the
#                       first-frame time minus the waiting estimates an idle machine's
# Goals: first frame within 0.15 s, peak memory under 60 MiB (medians).
# On a machine busy with other work the figures measure the queue for a CPU as much as
# the engine (see "waited for a cpu"); as root, `chrt -f 10 bench/startup.sh` runs the
# engine and the X server ahead of that work, close to what an idle machine shows.
# usage: bench/startup.sh [VELMORA] [RUNS] [FRAMES]
set -eu
velmora="${1:-build/release/src/shell/velmora}"
runs="${2:-10}"
frames="${3:-90}"
here="$(cd "$(dirname "$0")" && pwd)"
demo="$here/../games/demo"
case "$velmora" in /*) ;; *) velmora="$(pwd)/$velmora" ;; esac
[ -x "$velmora" ] || { echo "startup: no engine at $velmora" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "startup: no display and no xvfb-run" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$velmora" "$runs" "$frames"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A copy of the demo, so that nothing the game writes lands in the source tree.
cp -r "$demo" "$work/game"

one_run() {
  before=$(date +%s.%N)
  VELMORA_FIRST_FRAME_REPORT=1 /usr/bin/time -f 'maxrss %M' -o "$work/time" \
    "$velmora" "$work/game" -frames "$frames" 2>"$work/log" >/dev/null || true
  report=$(grep 'first frame presented' "$work/log" | head -n 1)
  [ -n "$report" ] || { echo "startup: no first-frame report" >&2; cat "$work/log" >&2; exit 1; }
  # "...: P s after process start, M s after main, peak RSS R MiB, cpu C s, waited for
  # a cpu W s, at T"
  echo "$report" | awk -v before="$before" -v rss="$(awk '/maxrss/ {print $2}' "$work/time")" '{
    for (i = 1; i <= NF; ++i) {
      if ($i == "process") proc = $(i - 3)
      if ($i == "main,") main = $(i - 3)
      if ($i == "cpu" && $(i - 1) == "a") waited = $(i + 1)
      else if ($i == "cpu") cpu = $(i + 1)
      if ($i == "at") wall = $(i + 1)
    }
    printf "%s %.4f %s %.1f %s %s %.4f\n", proc, wall - before, main, rss / 1024, cpu, waited, proc - waited
}' >>"$work/runs"
}

one_run  # warm-up: file caches and the X server's first client
: >"$work/runs"
i=0
while [ "$i" -lt "$runs" ]; do
  one_run
  i=$((i + 1))
done

summary() {
  column=$1; label=$2; unit=$3
  cut -d' ' -f"$column" "$work/runs" | sort -g | awk -v label="$label" -v unit="$unit" '
    { v[NR] = $1 }
    END {
      median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%-20s median %8.4f  min %8.4f  max %8.4f %s\n", label, median, v[1], v[NR], unit
    }'
}
echo "start-up of the demo (1280x720, window, $runs runs, $frames frames each)"
summary 1 "first frame (proc)" s
summary 2 "first frame (exec)" s
summary 3 "from main" s
summary 4 "peak RSS" MiB
summary 5 "main thread cpu" s
summary 6 "waited for a cpu" s
summary 7 "proc minus waiting" s
median_of() { cut -d' ' -f"$1" "$work/runs" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
awk -v t="$(median_of 1)" -v m="$(median_of 4)" 'BEGIN {
  printf "goals (medians): first frame within 0.15 s: %s; peak RSS under 60 MiB: %s\n",
    t <= 0.15 ? "met" : "MISSED", m < 60 ? "met" : "MISSED"
}'
