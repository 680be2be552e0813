#include "raster/line.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <type_traits>

#include "raster/pen.h"
#include "raster/walk_range.h"
#include "raster/write_mode.h"

namespace pc98drv {
namespace {

// The pixels of a walk to draw: all of them when both ends are on the screen; otherwise only
// those on the screen, so that a line reaching far off the screen costs no more than its visible
// part. Every pixel drawn is then on the screen, and the pen can carry its address.
template <bool OnScreen>
WalkRange Run(const WalkShape& w, int major0, int majorLast, int minor0, int minorStep,
              int minorLast) {
  if constexpr (OnScreen) {
    return {0, w.major};
  } else {
    return OnScreenRange(w, major0, majorLast, minor0, minorStep, minorLast);
  }
}

template <class Op, unsigned Code, bool OnScreen>
void SlopedLine(Driver& d, int x1, int y1, int x2, int y2) {
  constexpr int kLastX = kScreenWidth - 1, kLastY = kScreenHeight - 1;
  const int adx = std::abs(x2 - x1);
  const int ady = std::abs(y2 - y1);
  if (adx == ady) {
    // Diagonal: from the upper end downward.
    if (y2 < y1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int step = x2 > x1 ? 1 : -1;
    const WalkRange run = Run<OnScreen>({ady, ady}, y1, kLastY, x1, step, kLastX);
    if (run.first > run.last) return;
    Pen<Op, Code> pen(d, x1 + step * run.first, y1 + run.first);
    for (int i = run.first;; ++i) {
      pen.plot();
      if (i >= run.last) break;
      pen.stepX(step);
      pen.stepY(1);
    }
    return;
  }
  if (adx > ady) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int straight = 2 * ady, diagonal = 2 * ady - 2 * adx, ystep = y1 <= y2 ? 1 : -1;
    const WalkShape shape{adx, ady};
    const WalkRange run = Run<OnScreen>(shape, x1, kLastX, y1, ystep, kLastY);
    if (run.first > run.last) return;
    int error = 2 * ady - adx;
    int y0 = y1;
    if constexpr (!OnScreen) {
      error = shape.errorAt(run.first);
      y0 = y1 + ystep * shape.minorSteps(run.first);
    }
    Pen<Op, Code> pen(d, x1 + run.first, y0);
    for (int n = run.last - run.first;; --n) {
      pen.plot();
      if (n == 0) break;
      pen.stepX(1);
      if (error > 0) {
        pen.stepY(ystep);
        error += diagonal;
      } else {
        error += straight;
      }
    }
    return;
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int straight = 2 * adx, diagonal = 2 * adx - 2 * ady, xstep = x1 <= x2 ? 1 : -1;
  const WalkShape shape{ady, adx};
  const WalkRange run = Run<OnScreen>(shape, y1, kLastY, x1, xstep, kLastX);
  if (run.first > run.last) return;
  int error = 2 * adx - ady;
  int x0 = x1;
  if constexpr (!OnScreen) {
    error = shape.errorAt(run.first);
    x0 = x1 + xstep * shape.minorSteps(run.first);
  }
  Pen<Op, Code> pen(d, x0, y1 + run.first);
  auto walk = [&](auto step) {
    for (int n = run.last - run.first;; --n) {
      pen.plot();
      if (n == 0) break;
      pen.stepY(1);
      if (error > 0) {
        pen.stepX(step);
        error += diagonal;
      } else {
        error += straight;
      }
    }
  };
  // The column step as a constant, so the walk does not test its sign.
  if (xstep > 0) {
    walk(std::integral_constant<int, 1>{});
  } else {
    walk(std::integral_constant<int, -1>{});
  }
}

template <class Op, bool OnScreen, std::size_t... Codes>
constexpr auto MakeSlopedTable(std::index_sequence<Codes...>) {
  return std::array<void (*)(Driver&, int, int, int, int), sizeof...(Codes)>{
      &SlopedLine<Op, static_cast<unsigned>(Codes), OnScreen>...};
}
template <class Op, bool OnScreen>
constexpr auto kSloped = MakeSlopedTable<Op, OnScreen>(std::make_index_sequence<16>{});

}  // namespace

template <class Op>
void RasterLineWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  const unsigned code = d.color.hwColor & 15u;
  if (code == 0) return;
  if (y1 == y2) {
    // A row given right to left, or one off the screen, is outside the contract: only its part on
    // the screen is drawn.
    if (x1 > x2 || y1 < 0 || y1 >= kScreenHeight || x2 < 0 || x1 >= kScreenWidth) return;
    const int a = std::max<int>(x1, 0), b = std::min<int>(x2, kScreenWidth - 1);
    // Rows are the inner loop of every filled shape: the masks are found once for all planes.
    const int first = a >> 3, last = b >> 3;
    u8 left = LeftMaskTable[a & 7];
    const u8 right = RightMaskTable[b & 7];
    if (first == last) left = static_cast<u8>(left & right);
    const u16 row = static_cast<u16>(RowOffsetTable[y1]);
    for (int k : kFastPlaneOrder) {
      if ((code >> k & 1) == 0) continue;
      u8* const p = d.video.plane(k).base() + row;
      p[first] = Op::apply(p[first], left);
      if (first == last) continue;
      for (int i = first + 1; i < last; ++i) p[i] = Op::apply(p[i], u8{0xFF});
      p[last] = Op::apply(p[last], right);
    }
    return;
  }
  if (x1 == x2) {
    // The same for a column: given bottom to top, or off the screen, only what is on it.
    if (y2 < y1 || x1 < 0 || x1 >= kScreenWidth || y2 < 0 || y1 >= kScreenHeight) return;
    const int top = std::max<int>(y1, 0), bottom = std::min<int>(y2, kScreenHeight - 1);
    const u8 mask = BitMaskTable[x1 & 7];
    for (int k : kFastPlaneOrder) {
      if ((code >> k & 1) == 0) continue;
      const PlaneView& p = d.video.plane(k);
      u16 off = RowAddress(x1, static_cast<i16>(top));
      for (int y = top; y <= bottom; ++y, off = static_cast<u16>(off + kPitch))
        p[off] = Op::apply(p[off], mask);
    }
    return;
  }
  if (OnTheScreen(x1, y1) && OnTheScreen(x2, y2)) {
    kSloped<Op, true>[code](d, x1, y1, x2, y2);
  } else {
    kSloped<Op, false>[code](d, x1, y1, x2, y2);
  }
}

template void RasterLineWith<OrOp>(Driver&, i16, i16, i16, i16);
template void RasterLineWith<XorOp>(Driver&, i16, i16, i16, i16);

}  // namespace pc98drv
