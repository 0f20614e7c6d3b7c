#!/bin/sh
# The cost of music at a click wait: CPU seconds per wall second of a 1280x720 game that
# plays looping Ogg Vorbis music through OpenAL Soft while it waits for a click in a
# real window (goal: 1.5 % of one core in all). Without a sound card OpenAL Soft mixes
# into its null device (ALSOFT_DRIVERS=null), which costs what real output costs.
# usage: bench/music_cpu.sh [VELMORA] [SECONDS]
set -eu
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
IDLE_GAME=music_game exec "$(dirname "$0")/idle_cpu.sh" "$@"
