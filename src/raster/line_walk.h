// The line walk, written once for the solid, dashed and thick-edge walks: the set-up of a
// Bresenham walk between two points (which end starts, the minor step, the error and its two
// gains), its tie rule, where a walk cut to a box first enters it, and the loops that hand each
// pixel, or each run of pixels on one row, to a policy that does the drawing.
//
// The tie rule: the minor coordinate moves only on a strictly positive error; an error of 0
// takes the straight step. All three walks and every loop below follow it, so a cut walk, a
// walk by rows and a walk by pixels set the same pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "machine/contract.h"
#include "machine/word.h"

namespace pc98drv::internal {

// Which way an exact diagonal walks: the solid and thick-edge walks take it along y from its
// upper end (the y-major walk whose error always steps), the dashed walk along x from its left.
enum class Diagonal { AlongY, AlongX };

// One walk: n + 1 pixels from (x, y), the major coordinate rising by 1 a pixel and the minor
// one moving by `minorStep` when the error says so.
struct LineWalk {
  bool xMajor;    // x is the major axis
  int x, y;       // the walk's first pixel
  int n;          // pixels after the first
  int minorStep;  // +1 or -1
  int major;      // length of the full walk along its major axis
  int minor;      // and along its minor axis, 0 <= minor <= major
  int error;      // decides the step after (x, y): the minor coordinate moves when it is > 0
  int skipped;    // pixels of the full walk before (x, y): 0 until the walk is cut

  int straight() const { return 2 * minor; }              // the error's gain on a straight step
  int diagonal() const { return 2 * minor - 2 * major; }  // and on a step of both coordinates
};

// The walk from one end to the other: along the axis of the greater extent, from its smaller
// end (the left end along x, the upper along y), the minor coordinate stepping toward the other
// end, the error starting at 2 minor - major. Both orders of the ends give the same walk. Always
// inlined: called once for each of the writers' many instantiations, it would otherwise stay a
// call, and its result would come back through memory, on every short line.
[[gnu::always_inline]] constexpr LineWalk SetUpWalk(int x1, int y1, int x2, int y2,
                                                    Diagonal diagonal) {
  const int adx = Magnitude(x2 - x1), ady = Magnitude(y2 - y1);
  if (diagonal == Diagonal::AlongX ? adx >= ady : adx > ady) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    return {true, x1, y1, adx, y1 <= y2 ? 1 : -1, adx, ady, 2 * ady - adx, 0};
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  return {false, x1, y1, ady, x1 <= x2 ? 1 : -1, ady, adx, 2 * adx - ady, 0};
}

namespace walk_detail {

// After s major steps the full walk's minor coordinate has moved MinorSteps(s) times, and the
// error that decides its next step is ErrorAt(s) (major >= 1).
constexpr int MinorSteps(const LineWalk& w, int s) {
  return static_cast<int>((std::int64_t{2} * w.minor * s + w.major - 1) /
                          (std::int64_t{2} * w.major));
}
constexpr int ErrorAt(const LineWalk& w, int s) {
  return static_cast<int>(std::int64_t{2} * w.minor * (s + 1) - w.major -
                          std::int64_t{2} * w.major * MinorSteps(w, s));
}

}  // namespace walk_detail

// Cuts a walk that has not been cut to its pixels inside the box xMin..xMax, yMin..yMax: it
// then starts at the full walk's first pixel in the box, with the minor offset and the error
// the full walk has there, and stops after its last, so a walk reaching far outside the box
// costs no more than its part inside. False when no pixel of the walk lies in the box.
// MinorSteps never decreases, so the pixels inside form one run.
constexpr bool CutWalk(LineWalk& w, int xMin, int xMax, int yMin, int yMax) {
  PC98DRV_ASSERT(w.skipped == 0 && w.n == w.major && 0 <= w.minor && w.minor <= w.major);
  const int major0 = w.xMajor ? w.x - xMin : w.y - yMin;
  const int majorLast = w.xMajor ? xMax - xMin : yMax - yMin;
  const int minor0 = w.xMajor ? w.y - yMin : w.x - xMin;
  const int minorLast = w.xMajor ? yMax - yMin : xMax - xMin;
  int first = std::max(0, -major0);
  int last = std::min(w.major, majorLast - major0);
  // The minor offsets k that stay in the box: kLow..kHigh.
  const int kLow = w.minorStep > 0 ? -minor0 : minor0 - minorLast;
  const int kHigh = w.minorStep > 0 ? minorLast - minor0 : minor0;
  if (kHigh < 0 || kLow > w.minor || kLow > kHigh || first > last) return false;
  if (w.minor > 0) {
    const std::int64_t a = w.major, b = w.minor;
    if (kLow > 0) {
      // The least s with 2 b s + a - 1 >= 2 a kLow.
      const std::int64_t num = 2 * a * kLow - a + 1;
      first = std::max<int>(first, static_cast<int>((num + 2 * b - 1) / (2 * b)));
    }
    if (kHigh < w.minor) {
      // The greatest s with 2 b s + a - 1 < 2 a (kHigh + 1).
      last = std::min<int>(last, static_cast<int>((2 * a * kHigh + a) / (2 * b)));
    }
    if (first > last) return false;
  }
  if (w.major > 0) {
    const int moved = w.minorStep * walk_detail::MinorSteps(w, first);
    (w.xMajor ? w.x : w.y) += first;
    (w.xMajor ? w.y : w.x) += moved;
    w.error = walk_detail::ErrorAt(w, first);
  }
  w.n = last - first;
  w.skipped = first;
  PC98DRV_ASSERT(xMin <= w.x && w.x <= xMax && yMin <= w.y && w.y <= yMax);
  return true;
}

// Every pixel of the walk in order: `p.pixel()` at each, and between two `p.step(minor)`, the
// major coordinate moving by 1 and, when `minor` is true, the minor one by its step. The policy
// keeps its own position (an address, a bit) and so never recomputes it.
// The walk's values are copied into locals first: the policy's stores into the planes could
// otherwise be taken to change them, and each would be read again at every pixel.
template <class Policy>
inline void WalkPixels(const LineWalk& w, Policy& p) {
  const int straight = w.straight(), diagonal = w.diagonal();
  int error = w.error;
  for (int n = w.n;; --n) {
    p.pixel();
    if (n == 0) return;
    // Two calls with the answer fixed, so that each branch is the policy's step for it.
    if (error > 0) {
      error += diagonal;
      p.step(true);
    } else {
      error += straight;
      p.step(false);
    }
  }
}

// The pixels of an x-major walk a row at a time, left to right: `p.run(count)` for the `count`
// pixels on one row, and `p.nextRow()` between two rows (the minor step). A row after a minor
// step holds q or q + 1 pixels (q = major / minor), and which one the error tells with a single
// comparison: the walk decides once a row instead of once a pixel.
template <class Policy>
inline void WalkRows(const LineWalk& w, Policy& p) {
  PC98DRV_ASSERT(w.xMajor);
  int left = w.n + 1;  // pixels still to hand over
  if (w.minor == 0) {
    p.run(left);
    return;
  }
  const int straight = w.straight(), diagonal = w.diagonal(), q = w.major / w.minor;
  int error = w.error;
  // Straight steps on the row before the first minor step: the least k with error + k straight
  // > 0. The error lies in (diagonal, straight], so k is at most q.
  int k = error > 0 ? 0 : std::min(-error / straight + 1, q);
  error += k * straight + diagonal;
  const int shortRun = (q - 1) * straight;
  for (;;) {
    const int count = std::min(k + 1, left);
    p.run(count);
    left -= count;
    if (left == 0) return;
    p.nextRow();
    // After a minor step the error lies in (diagonal, straight + diagonal], so the row's
    // straight steps number q - 1 or q.
    const int atShort = error + shortRun;
    k = atShort > 0 ? q - 1 : q;
    error = atShort + (atShort > 0 ? 0 : straight) + diagonal;
  }
}

}  // namespace pc98drv::internal
