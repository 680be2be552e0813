#include "raster/line.h"

#include <array>
#include <cstdlib>

#include "raster/span.h"
#include "raster/write_mode.h"

namespace pc98drv {
namespace {

// The sloped walks write each pixel into the planes of a colour code known at compile time, so
// a fixed colour unrolls into straight-line stores. A line with both ends on the screen takes
// the row table as it is; any other line (outside every caller's contract) goes through the
// guarded address, which keeps the row index inside the table.
template <class Op, unsigned Code, bool OnScreen>
struct PixelPlotter {
  u8* planes[4];
  explicit PixelPlotter(const Driver& d) {
    for (int k = 0; k < 4; ++k) planes[k] = d.video.plane(k).base();
  }
  void plot(int x, int y) const {
    const u16 off = OnScreen ? static_cast<u16>(RowOffsetTable[y] + (x >> 3))
                             : RowAddress(static_cast<i16>(x), static_cast<i16>(y)) & kPlaneWindowMask;
    const u8 bit = BitMaskTable[x & 7];
    if constexpr ((Code & 1) != 0) planes[0][off] = Op::apply(planes[0][off], bit);
    if constexpr ((Code & 2) != 0) planes[1][off] = Op::apply(planes[1][off], bit);
    if constexpr ((Code & 4) != 0) planes[2][off] = Op::apply(planes[2][off], bit);
    if constexpr ((Code & 8) != 0) planes[3][off] = Op::apply(planes[3][off], bit);
  }
};

template <class Op, unsigned Code, bool OnScreen>
void SlopedLine(Driver& d, int x1, int y1, int x2, int y2) {
  const PixelPlotter<Op, Code, OnScreen> out(d);
  const int adx = std::abs(x2 - x1);
  const int ady = std::abs(y2 - y1);
  if (adx == ady) {
    // Diagonal: from the upper end downward.
    if (y2 < y1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int step = x2 > x1 ? 1 : -1;
    for (int i = 0, x = x1, y = y1; i <= ady; ++i, x += step, ++y) out.plot(x, y);
    return;
  }
  if (adx > ady) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int straight = 2 * ady, diagonal = 2 * ady - 2 * adx, ystep = y1 <= y2 ? 1 : -1;
    int error = 2 * ady - adx;
    for (int x = x1, y = y1;; ++x) {
      out.plot(x, y);
      if (x >= x2) break;
      if (error > 0) {
        y += ystep;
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
  int error = 2 * adx - ady;
  for (int y = y1, x = x1;; ++y) {
    out.plot(x, y);
    if (y >= y2) break;
    if (error > 0) {
      x += xstep;
      error += diagonal;
    } else {
      error += straight;
    }
  }
}

template <class Op, bool OnScreen, std::size_t... Codes>
constexpr auto MakeSlopedTable(std::index_sequence<Codes...>) {
  return std::array<void (*)(Driver&, int, int, int, int), sizeof...(Codes)>{
      &SlopedLine<Op, static_cast<unsigned>(Codes), OnScreen>...};
}
template <class Op, bool OnScreen>
constexpr auto kSloped = MakeSlopedTable<Op, OnScreen>(std::make_index_sequence<16>{});

bool OnTheScreen(i16 x, i16 y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

}  // namespace

template <class Op>
void RasterLineWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  const unsigned code = d.color.hwColor & 15u;
  if (code == 0) return;
  if (y1 == y2) {
    for (int k : kFastPlaneOrder) {
      if ((code >> k & 1) == 0) continue;
      const PlaneView& p = d.video.plane(k);
      ApplySpan(RowAddress(x1, y1), x1, x2, [&](u16 off, u8 m) { p[off] = Op::apply(p[off], m); });
    }
    return;
  }
  if (x1 == x2) {
    if (y2 < y1) return;  // outside the contract
    const u8 mask = BitMaskTable[x1 & 7];
    for (int k : kFastPlaneOrder) {
      if ((code >> k & 1) == 0) continue;
      const PlaneView& p = d.video.plane(k);
      u16 off = RowAddress(x1, y1);
      for (int y = y1; y <= y2; ++y, off = static_cast<u16>(off + kPitch)) p[off] = Op::apply(p[off], mask);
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
