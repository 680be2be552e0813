#include "raster/dashed_line.h"

#include <array>

#include "raster/line_walk.h"
#include "raster/pen.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

// The dashed walk's policy (raster/line_walk.h): each pixel position of the walk masked by its
// pattern position, which advances at every position, drawn or not.
template <class Op, unsigned Code, bool XMajor>
struct DashedPixels {
  Pen<Op, Code> pen;
  int minorStep;
  unsigned phase;
  void pixel() {
    pen.plot(DashPattern[phase]);
    phase = (phase + 1) & 3;
  }
  void step(bool minor) {
    if constexpr (XMajor) {
      pen.stepX(1);
      if (minor) pen.stepY(minorStep);
    } else {
      pen.stepY(1);
      if (minor) pen.stepX(minorStep);
    }
  }
};

// The solid walk with exact diagonals along x. The pattern restarts at every call, at the left
// end of a walk along x and at the top end of a walk along y. A walk with an end off the screen
// (outside the contract) draws only its pixels on the screen, starting where the full walk first
// reaches it, with the error and the pattern position the full walk has there.
template <class Op, unsigned Code, bool OnScreen>
void DashedWalk(Driver& d, int x1, int y1, int x2, int y2) {
  LineWalk w = SetUpWalk(x1, y1, x2, y2, Diagonal::AlongX);
  if constexpr (!OnScreen) {
    if (!CutWalk(w, 0, kScreenWidth - 1, 0, kScreenHeight - 1)) return;
  }
  const Pen<Op, Code> pen(d, w.x, w.y);
  const auto phase = static_cast<unsigned>(w.skipped) & 3;
  if (w.xMajor) {
    DashedPixels<Op, Code, true> dashes{pen, w.minorStep, phase};
    WalkPixels(w, dashes);
  } else {
    DashedPixels<Op, Code, false> dashes{pen, w.minorStep, phase};
    WalkPixels(w, dashes);
  }
}

template <class Op, bool OnScreen>
constexpr auto kDashed = MakeCodeTable([](auto code) {
  return &DashedWalk<Op, decltype(code)::value, OnScreen>;
});

}  // namespace

template <class Op>
void RasterDashedLineWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  const unsigned code = d.color.hwColor & 15u;
  if (code == 0) return;
  if (OnTheScreen(x1, y1) && OnTheScreen(x2, y2)) {
    kDashed<Op, true>[CodeEntry(code)](d, x1, y1, x2, y2);
  } else {
    kDashed<Op, false>[CodeEntry(code)](d, x1, y1, x2, y2);
  }
}

template void RasterDashedLineWith<OrOp>(Driver&, i16, i16, i16, i16);
template void RasterDashedLineWith<XorOp>(Driver&, i16, i16, i16, i16);

}  // namespace pc98drv::internal
