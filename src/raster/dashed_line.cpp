#include "raster/dashed_line.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "raster/pen.h"
#include "raster/walk_range.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

// One Bresenham walk with the solid rasteriser's tie rule (the minor coordinate moves only on a
// strictly positive error), except that exact diagonals walk along x. The pattern restarts at
// every call, at the left end of a walk along x and at the top end of a walk along y. The pen is
// the solid walk's: it carries its byte offset and bit, and the colour's planes are fixed at
// compile time. A walk with an end off the screen (outside the contract) draws only its pixels on
// the screen, starting where the full walk first reaches it, with the error and the pattern
// position the full walk has there.
template <class Op, unsigned Code, bool OnScreen>
void DashedWalk(Driver& d, int x1, int y1, int x2, int y2) {
  constexpr int kLastX = kScreenWidth - 1, kLastY = kScreenHeight - 1;
  const int ax = std::abs(x2 - x1);
  const int ay = std::abs(y2 - y1);
  unsigned phase = 0;
  auto plot = [&](Pen<Op, Code>& pen) {
    pen.plot(DashPattern[phase]);
    phase = (phase + 1) & 3;
  };
  if (ax >= ay) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int ystep = y1 <= y2 ? 1 : -1;
    const WalkShape shape{ax, ay};
    WalkRange run{0, ax};
    int e = 2 * ay - ax;
    int y0 = y1;
    if constexpr (!OnScreen) {
      run = OnScreenRange(shape, x1, kLastX, y1, ystep, kLastY);
      if (run.first > run.last) return;
      e = shape.errorAt(run.first);
      y0 = y1 + ystep * shape.minorSteps(run.first);
      phase = static_cast<unsigned>(run.first) & 3;
    }
    Pen<Op, Code> pen(d, x1 + run.first, y0);
    for (int n = run.last - run.first;; --n) {
      plot(pen);
      if (n == 0) break;
      pen.stepX(1);
      if (e > 0) {
        pen.stepY(ystep);
        e += 2 * ay - 2 * ax;
      } else {
        e += 2 * ay;
      }
    }
    return;
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int xstep = x1 <= x2 ? 1 : -1;
  const WalkShape shape{ay, ax};
  WalkRange run{0, ay};
  int e = 2 * ax - ay;
  int x0 = x1;
  if constexpr (!OnScreen) {
    run = OnScreenRange(shape, y1, kLastY, x1, xstep, kLastX);
    if (run.first > run.last) return;
    e = shape.errorAt(run.first);
    x0 = x1 + xstep * shape.minorSteps(run.first);
    phase = static_cast<unsigned>(run.first) & 3;
  }
  Pen<Op, Code> pen(d, x0, y1 + run.first);
  for (int n = run.last - run.first;; --n) {
    plot(pen);
    if (n == 0) break;
    pen.stepY(1);
    if (e > 0) {
      pen.stepX(xstep);
      e += 2 * ax - 2 * ay;
    } else {
      e += 2 * ax;
    }
  }
}

template <class Op, bool OnScreen, std::size_t... Codes>
constexpr auto MakeDashedTable(std::index_sequence<Codes...>) {
  return std::array<void (*)(Driver&, int, int, int, int), sizeof...(Codes)>{
      &DashedWalk<Op, static_cast<unsigned>(Codes), OnScreen>...};
}
template <class Op, bool OnScreen>
constexpr auto kDashed = MakeDashedTable<Op, OnScreen>(std::make_index_sequence<16>{});

}  // namespace

template <class Op>
void RasterDashedLineWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  const unsigned code = d.color.hwColor & 15u;
  if (code == 0) return;
  if (OnTheScreen(x1, y1) && OnTheScreen(x2, y2)) {
    kDashed<Op, true>[code](d, x1, y1, x2, y2);
  } else {
    kDashed<Op, false>[code](d, x1, y1, x2, y2);
  }
}

template void RasterDashedLineWith<OrOp>(Driver&, i16, i16, i16, i16);
template void RasterDashedLineWith<XorOp>(Driver&, i16, i16, i16, i16);

}  // namespace pc98drv::internal
