#!/usr/bin/env bash
# Times mervo-fx against SoX doing the closest chain (gain, echo, phaser, eight peaking bands)
# on the same 60-second 44.1 kHz WAV, mono and stereo, as whole processes.
# Usage: bench/effects/compare_with_sox.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-5}
fx="$build/MervoTape/mervo-fx"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

eq_fx=3,0,-3,6,0,0,-6,2
eq_sox=()
gains=(3 0 -3 6 0 0 -6 2)
freqs=(80 168 354 746 1570 3305 6956 14640)
for i in "${!freqs[@]}"; do eq_sox+=(equalizer "${freqs[$i]}" 1.3o "${gains[$i]}"); done

for channels in 1 2; do
  in="$work/in$channels.wav"
  sox -n -r 44100 -b 16 -c "$channels" "$in" synth 60 pinknoise vol 0.3
  fx_cmd=("$fx" "$in" "$work/fx.wav" --amplify 3 --echo 100,0.4 --phaser 1,1,0.5,1,4,100 --eq "$eq_fx")
  sox_cmd=(sox "$in" "$work/sox.wav" gain 3 echo 1 1 100 0.4 phaser 1 1 3 0.5 1 -s "${eq_sox[@]}")
  for name in fx sox; do
    declare -n cmd="${name}_cmd"
    best=
    for ((r = 0; r < runs; r++)); do
      start=$(date +%s.%N)
      "${cmd[@]}"
      end=$(date +%s.%N)
      t=$(echo "$end - $start" | bc -l)
      if [ -z "$best" ] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
    done
    printf '%d channel(s) %-4s best of %d: %6.3f s  (%4.0fx real time)\n' "$channels" "$name" \
      "$runs" "$best" "$(echo "60 / $best" | bc -l)"
  done
done
