#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into build-fuzz/ and runs them.
#   scripts/fuzz.sh corpus            each target briefly over its seed corpus (CI)
#   scripts/fuzz.sh campaign [RUNS]   the long campaign, RUNS inputs per target (one million by
#                                     default) at the lowest priority; what it learns stays in
#                                     build-fuzz/corpus/<target>, a crashing input goes to
#                                     build-fuzz/findings/<target>/, the counts to
#                                     build-fuzz/campaign-<target>.log
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-corpus}"
runs="${2:-1000000}"
targets=(wav_header_fuzz ini_document_fuzz skin_rect_fuzz skin_file_fuzz client_replies_fuzz
         request_handler_fuzz web_site_fuzz)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DMERVO_FUZZ=ON -DMERVO_BUILD_BENCHMARKS=OFF \
  -DMERVO_BUILD_KLAVO=OFF
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for target in "${targets[@]}"; do
  learned="build-fuzz/corpus/$target"
  findings="build-fuzz/findings/$target"
  mkdir -p "$learned" "$findings"
  case "$mode" in
    corpus)
      echo "== $target over its corpus"
      "build-fuzz/fuzz/$target" -runs=5000 -max_total_time=20 -artifact_prefix="$findings/" \
        "$learned" "fuzz/corpus/$target"
      ;;
    campaign)
      echo "== $target: $runs inputs"
      nice -n 19 "build-fuzz/fuzz/$target" -runs="$runs" -print_final_stats=1 \
        -artifact_prefix="$findings/" "$learned" "fuzz/corpus/$target" \
        2>&1 | tee "build-fuzz/campaign-$target.log" | grep -E "^(#[0-9]+ +DONE|stat::|==|SUMMARY)" || true
      ;;
    *)
      echo "usage: scripts/fuzz.sh corpus | campaign [RUNS]" >&2
      exit 2
      ;;
  esac
done

if [ "$mode" = campaign ]; then
  echo "== findings (crashing inputs):"
  find build-fuzz/findings -type f | sort
fi
