// The part of a Bresenham walk that lies on the screen. A sloped walk with an end off the screen
// is outside every caller's contract; instead of stepping through pixels that can never be
// shown, the walk starts at its first pixel on the screen, with the minor offset and the error
// it would have reached there, and stops after its last. The pixels written are exactly the
// full walk's pixels that lie on the screen.
#pragma once

#include <algorithm>
#include <cstdint>

#include "machine/contract.h"

namespace pc98drv::internal {

// A walk of `major` steps along its major axis (+1 a step) and `minor` steps along the other
// (0 <= minor <= major, major >= 1). The minor coordinate moves on a strictly positive error,
// which starts at 2 minor - major: after n major steps it has moved MinorSteps(n) times, and the
// error that decides the next step is ErrorAt(n).
struct WalkShape {
  int major;
  int minor;
  constexpr int minorSteps(int n) const {
    return static_cast<int>((std::int64_t{2} * minor * n + major - 1) / (std::int64_t{2} * major));
  }
  constexpr int errorAt(int n) const {
    return static_cast<int>(std::int64_t{2} * minor * (n + 1) - major -
                            std::int64_t{2} * major * minorSteps(n));
  }
};

// Pixels first..last of the walk (n from 0 to major); empty when first > last.
struct WalkRange {
  int first = 0;
  int last = -1;
};

// The pixels n whose major coordinate major0 + n lies in 0..majorLast and whose minor coordinate
// minor0 + minorStep * MinorSteps(n) lies in 0..minorLast. MinorSteps never decreases, so they
// form one run.
constexpr WalkRange OnScreenRange(const WalkShape& w, int major0, int majorLast, int minor0,
                                  int minorStep, int minorLast) {
  PC98DRV_ASSERT(0 <= w.minor && w.minor <= w.major && w.major >= 1);
  WalkRange r;
  r.first = std::max(0, -major0);
  r.last = std::min(w.major, majorLast - major0);
  // The minor offsets k that stay on the screen: kLow..kHigh.
  const int kLow = minorStep > 0 ? -minor0 : minor0 - minorLast;
  const int kHigh = minorStep > 0 ? minorLast - minor0 : minor0;
  if (kHigh < 0 || kLow > w.minor || kLow > kHigh) return {0, -1};
  if (w.minor == 0) return r;  // the minor offset stays 0, inside kLow..kHigh
  const std::int64_t a = w.major, b = w.minor;
  if (kLow > 0) {
    // The least n with 2 b n + a - 1 >= 2 a kLow.
    const std::int64_t num = 2 * a * kLow - a + 1;
    r.first = std::max<int>(r.first, static_cast<int>((num + 2 * b - 1) / (2 * b)));
  }
  if (kHigh < w.minor) {
    // The greatest n with 2 b n + a - 1 < 2 a (kHigh + 1).
    r.last = std::min<int>(r.last, static_cast<int>((2 * a * kHigh + a) / (2 * b)));
  }
  return r;
}

}  // namespace pc98drv::internal
