#pragma once

#include "effects/CPraEqBand.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#if !defined(__SSE2__)
#error "The equalizer runs its bands in SSE2 lanes (part of every x86-64 processor)."
#endif
#include <emmintrin.h>

namespace mervo {

// Up to eight equalizer bands laid out lane by lane: band b is lane b.
struct BandLanes {
  static constexpr int kLanes = 8;
  double b0[kLanes] = {}, b1[kLanes] = {}, b2[kLanes] = {}, a1[kLanes] = {},
             a2[kLanes] = {};
  double x1[kLanes] = {}, x2[kLanes] = {}, y1[kLanes] = {}, y2[kLanes] = {};

  void Load(int lane, const CPraEqBand& band);
  void Store(int lane, CPraEqBand& band) const;
};

// Runs `source` (a stage with `int16_t Filter(int16_t)`, e.g. the phase shift) and then the first
// kBands lanes of `lanes` over a block in place, with the same output as running the source over
// the whole block, then band 1, then band 2, and so on.
//
// The bands run side by side in SIMD lanes as a software pipeline: at step n the source filters
// value n and band b value n − (b + 1)·kHop, which the stage before it produced kHop steps
// earlier. No lane's input waits on work of the same or the previous step, so the long path
// from one stage's output through the next band's arithmetic (about 45 cycles) spreads over kHop
// steps, and the bands overlap with the source's own recurrence instead of waiting for each of
// its values. Each lane does exactly the scalar arithmetic of one band, so the output is bit for
// bit that of the source, then one band after the other.
template <int kBands, typename Source>
void RunBandPipeline(Source& source, BandLanes& lanes, int16_t* samples, size_t count) {
  static_assert(kBands >= 1 && kBands <= BandLanes::kLanes);
  constexpr int kPairs = BandLanes::kLanes / 2;
  constexpr int kHop = 4;
  constexpr int kLast = kBands - 1;
  constexpr size_t kFill = static_cast<size_t>(kBands) * kHop;
  const __m128d k32767 = _mm_set1_pd(32767.0), kOne = _mm_set1_pd(1.0),
                kMinusOne = _mm_set1_pd(-1.0), kMinus32768 = _mm_set1_pd(-32768.0);
  // Pair p holds bands 2p and 2p + 1.
  __m128d b0[kPairs], b1[kPairs], b2[kPairs], a1[kPairs], a2[kPairs];
  __m128d x1[kPairs], x2[kPairs], y1[kPairs], y2[kPairs], firstStep[kPairs];
  // carried[j][p]: pair p's outputs of the last step n with n mod kHop = j.
  __m128d carried[kHop][kPairs];
  // sourced[j]: the source's output of the last step n with n mod kHop = j.
  double sourced[kHop] = {};
  for (int p = 0; p < kPairs; ++p) {
    b0[p] = _mm_loadu_pd(lanes.b0 + 2 * p);
    b1[p] = _mm_loadu_pd(lanes.b1 + 2 * p);
    b2[p] = _mm_loadu_pd(lanes.b2 + 2 * p);
    a1[p] = _mm_loadu_pd(lanes.a1 + 2 * p);
    a2[p] = _mm_loadu_pd(lanes.a2 + 2 * p);
    x1[p] = _mm_loadu_pd(lanes.x1 + 2 * p);
    x2[p] = _mm_loadu_pd(lanes.x2 + 2 * p);
    y1[p] = _mm_loadu_pd(lanes.y1 + 2 * p);
    y2[p] = _mm_loadu_pd(lanes.y2 + 2 * p);
    firstStep[p] = _mm_set_pd((2 * p + 2) * kHop, (2 * p + 1) * kHop);
    for (int j = 0; j < kHop; ++j) carried[j][p] = _mm_setzero_pd();
  }

  // Step n: the source takes value n (when there is one), lane b value n − (b + 1)·kHop. In the
  // steps that fill and drain the pipeline only the lanes holding a value of the block change
  // state.
  auto step = [&]<int kSlot, bool kChecked>(size_t n) __attribute__((always_inline)) {
    const double delayed = sourced[kSlot];
    if (!kChecked || n < count) sourced[kSlot] = source.Filter(samples[n]);
    __m128d (&out)[kPairs] = carried[kSlot];
    __m128d valid[kPairs];
    if constexpr (kChecked) {
      const __m128d after = _mm_set1_pd(static_cast<double>(n) - static_cast<double>(count));
      const __m128d upTo = _mm_set1_pd(static_cast<double>(n));
#pragma GCC unroll 4
      for (int p = 0; p < kPairs; ++p)
        valid[p] = _mm_and_pd(_mm_cmpgt_pd(firstStep[p], after), _mm_cmple_pd(firstStep[p], upTo));
    }
    // Lane b's input is lane b − 1's output kHop steps ago; lane 0's is the source's.
    __m128d in[kPairs];
    in[0] = _mm_shuffle_pd(_mm_set_sd(delayed), out[0], 0);
#pragma GCC unroll 4
    for (int p = 1; p < kPairs; ++p) in[p] = _mm_shuffle_pd(out[p - 1], out[p], 1);
#pragma GCC unroll 4
    for (int p = 0; p < kPairs; ++p) {
      in[p] = _mm_div_pd(in[p], k32767);
      // b0·in + b1·x1 + b2·x2 − a1·y1 − a2·y2, in this order as in one band's formula.
      __m128d y = _mm_add_pd(_mm_mul_pd(b0[p], in[p]), _mm_mul_pd(b1[p], x1[p]));
      y = _mm_add_pd(y, _mm_mul_pd(b2[p], x2[p]));
      y = _mm_sub_pd(y, _mm_mul_pd(a1[p], y1[p]));
      y = _mm_sub_pd(y, _mm_mul_pd(a2[p], y2[p]));
      // Above 1 → 32767, below −1 (or NaN) → −32768, else y × 32767 truncated toward zero.
      const __m128d low = _mm_cmpnge_pd(y, kMinusOne);
      __m128d scaled = _mm_mul_pd(_mm_min_pd(y, kOne), k32767);
      scaled = _mm_or_pd(_mm_andnot_pd(low, scaled), _mm_and_pd(low, kMinus32768));
      const __m128d result = _mm_cvtepi32_pd(_mm_cvttpd_epi32(scaled));
      if constexpr (kChecked) {
        const __m128d v = valid[p];
        x2[p] = _mm_or_pd(_mm_and_pd(v, x1[p]), _mm_andnot_pd(v, x2[p]));
        x1[p] = _mm_or_pd(_mm_and_pd(v, in[p]), _mm_andnot_pd(v, x1[p]));
        y2[p] = _mm_or_pd(_mm_and_pd(v, y1[p]), _mm_andnot_pd(v, y2[p]));
        y1[p] = _mm_or_pd(_mm_and_pd(v, y), _mm_andnot_pd(v, y1[p]));
      } else {
        x2[p] = x1[p];
        x1[p] = in[p];
        y2[p] = y1[p];
        y1[p] = y;
      }
      out[p] = result;
    }
    if (!kChecked || (n >= kFill && n - kFill < count)) {
      const __m128d pair = out[kLast / 2];
      const double value = (kLast % 2) ? _mm_cvtsd_f64(_mm_unpackhi_pd(pair, pair))
                                       : _mm_cvtsd_f64(pair);
      samples[n - kFill] = static_cast<int16_t>(value);
    }
  };
  // kHop steps at a time, so that every step knows its slot of `carried` when compiled.
  auto steps = [&]<bool kChecked, int... kSlot>(size_t n, std::integer_sequence<int, kSlot...>)
      __attribute__((always_inline)) { (step.template operator()<kSlot, kChecked>(n + kSlot), ...); };
  constexpr auto kSlots = std::make_integer_sequence<int, kHop>{};

  const size_t total = count + kFill;
  for (size_t n = 0; n < total; n += kHop) {
    if (n >= kFill && n + kHop <= count)
      steps.template operator()<false>(n, kSlots);
    else
      steps.template operator()<true>(n, kSlots);
  }

  for (int p = 0; p < kPairs; ++p) {
    _mm_storeu_pd(lanes.x1 + 2 * p, x1[p]);
    _mm_storeu_pd(lanes.x2 + 2 * p, x2[p]);
    _mm_storeu_pd(lanes.y1 + 2 * p, y1[p]);
    _mm_storeu_pd(lanes.y2 + 2 * p, y2[p]);
  }
}

}  // namespace mervo
