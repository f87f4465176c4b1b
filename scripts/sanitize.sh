#!/usr/bin/env bash
# Builds MervoTape with sanitizers and runs the tests under them: the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and the tests of the code that
# runs threads (sound devices, engines, Klavo's synthesizer, the server, the client's connections)
# under ThreadSanitizer (build-tsan/). Either part alone: scripts/sanitize.sh asan | tsan.
set -euo pipefail
cd "$(dirname "$0")/.."
parts=("${@:-asan tsan}")
read -r -a parts <<<"${parts[*]}"

# Line tables and light optimisation: enough for readable reports, and much quicker to compile
# than a full debug build on a two-core machine.
configure=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
           -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DMERVO_BUILD_BENCHMARKS=OFF)
suppressions="$PWD/scripts/sanitizers"
jobs="$(nproc)"

for part in "${parts[@]}"; do
  case "$part" in
    asan)
      cmake -S . -B build-asan "${configure[@]}" -DMERVO_SANITIZE=address,undefined
      cmake --build build-asan -j "$jobs"
      # Not the tests that run the real browser engine: its own code (a system library) deletes
      # objects with the wrong size, which AddressSanitizer stops at before our code runs. Nor the
      # one that runs on an X server: xkbcommon hands strndup a name without a terminator, legal
      # for strndup, which strict_string_checks reads past.
      ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1" \
      LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0" \
      UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" \
          -E '^CToolRelease\.(MakesTheRealBrowserOnlyWhenShownAndNavigates|AnAddressThatRefusesShowsTheOfflinePageAndRetryLoadsItAgain|APreparedWindowKeepsItsNativeWindowWhenTheFirstWebViewAppears|OnX11\..*)$'
      ;;
    tsan)
      # The programs whose tests start threads; each runs all its tests in one process.
      threaded=(wave_stream_test engine_core_test pra_record_test auto_record_test
                keyboard_core_test server_protocol_test server_loopback_test net_socket_test
                net_request_test net_session_test)
      cmake -S . -B build-tsan "${configure[@]}" -DMERVO_SANITIZE=thread
      cmake --build build-tsan -j "$jobs" --target "${threaded[@]}"
      for test in "${threaded[@]}"; do
        echo "== $test under ThreadSanitizer"
        QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
          "build-tsan/tests/$test"
      done
      ;;
    *)
      echo "usage: scripts/sanitize.sh [asan] [tsan]" >&2
      exit 2
      ;;
  esac
done
