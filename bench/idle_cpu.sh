#!/bin/sh
# Idle cost: CPU seconds per wall second while a 1280x720 game waits for a click in a
# real window (under Xvfb when there is no display). Prints the figure.
# usage: bench/idle_cpu.sh [VELMORA] [SECONDS]
# IDLE_GAME names another game folder under bench/ (music_cpu.sh uses music_game).
set -eu
velmora="${1:-build/release/src/shell/velmora}"
seconds="${2:-10}"
game="$(cd "$(dirname "$0")/${IDLE_GAME:-idle_game}" && pwd)"
measure() {
  "$velmora" "$game" &
  pid=$!
  sleep 2  # start-up is not part of the idle cost
  ticks=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$seconds"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v b="$before" -v a="$after" -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "idle cpu: %.2f%% of one core (%.3f cpu-s over %d s)\n", 100 * (a - b) / t / s, (a - b) / t, s }'
}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$velmora" "$seconds"
fi
measure
