#!/usr/bin/env bash
# Times `mervo-sound mp3` against the lame command-line encoder at the same settings (128 kbit/s
# constant bit rate, joint stereo or mono, no bit reservoir) on the same 60-second 44.1 kHz WAV,
# mono and stereo, as whole processes, alternating the two.
# Usage: bench/audio/compare_with_lame.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-5}
sound="$build/MervoTape/mervo-sound"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

for channels in 1 2; do
  in="$work/in$channels.wav"
  sox -n -r 44100 -b 16 -c "$channels" "$in" synth 60 pinknoise vol 0.3
  mode=$([ "$channels" = 1 ] && echo m || echo j)
  best_ours= best_lame=
  for ((r = 0; r < runs; r++)); do
    t=$(seconds "$sound" mp3 "$in" "$work/ours.mp3")
    if [ -z "$best_ours" ] || (($(echo "$t < $best_ours" | bc -l))); then best_ours=$t; fi
    t=$(seconds lame --quiet -b 128 --cbr -m "$mode" --nores "$in" "$work/lame.mp3")
    if [ -z "$best_lame" ] || (($(echo "$t < $best_lame" | bc -l))); then best_lame=$t; fi
  done
  printf '%d channel(s): mervo-sound mp3 %6.3f s, lame %6.3f s, speed relative to lame %.2f\n' \
    "$channels" "$best_ours" "$best_lame" "$(echo "$best_lame / $best_ours" | bc -l)"
done
