#include "raster/line.h"

#include <array>
#include <cstdlib>
#include <type_traits>

#include "raster/span.h"
#include "raster/write_mode.h"

namespace pc98drv {
namespace {

// The sloped walks write each pixel into the planes of a colour code known at compile time, so
// a fixed colour unrolls into straight-line stores. On the screen the pen carries its byte offset
// and bit forward step by step (a bit shift, one byte at a wrap, 80 bytes a row). A line with an
// end off the screen is outside every caller's contract: its pen forms each address afresh
// through the guarded row lookup, so the walk cannot leave the table or the plane windows.
template <class Op, unsigned Code, bool OnScreen>
struct Pen {
  u8* planes[4];
  int x, y;
  u16 off = 0;
  u8 bit = 0;
  Pen(const Driver& d, int x0, int y0) : x(x0), y(y0) {
    for (int k = 0; k < 4; ++k) planes[k] = d.video.plane(k).base();
    if constexpr (OnScreen) {
      off = static_cast<u16>(RowOffsetTable[y0] + (x0 >> 3));
      bit = BitMaskTable[x0 & 7];
    }
  }
  void plot() {
    u16 o = off;
    u8 b = bit;
    if constexpr (!OnScreen) {
      o = RowAddress(static_cast<i16>(x), static_cast<i16>(y)) & kPlaneWindowMask;
      b = BitMaskTable[x & 7];
    }
    write(o, b);
  }
  void write(u16 o, u8 b) {
    if constexpr ((Code & 1) != 0) planes[0][o] = Op::apply(planes[0][o], b);
    if constexpr ((Code & 2) != 0) planes[1][o] = Op::apply(planes[1][o], b);
    if constexpr ((Code & 4) != 0) planes[2][o] = Op::apply(planes[2][o], b);
    if constexpr ((Code & 8) != 0) planes[3][o] = Op::apply(planes[3][o], b);
  }
  void stepX(int step) {
    x += step;
    if constexpr (OnScreen) {
      if (step > 0) {
        bit = static_cast<u8>(bit >> 1);
        if (bit == 0) {
          bit = 0x80;
          ++off;
        }
      } else {
        bit = static_cast<u8>(bit << 1);
        if (bit == 0) {
          bit = 0x01;
          --off;
        }
      }
    }
  }
  void stepY(int step) {
    y += step;
    if constexpr (OnScreen) off = static_cast<u16>(off + step * kPitch);
  }
};

template <class Op, unsigned Code, bool OnScreen>
void SlopedLine(Driver& d, int x1, int y1, int x2, int y2) {
  const int adx = std::abs(x2 - x1);
  const int ady = std::abs(y2 - y1);
  if (adx == ady) {
    // Diagonal: from the upper end downward.
    if (y2 < y1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int step = x2 > x1 ? 1 : -1;
    Pen<Op, Code, OnScreen> pen(d, x1, y1);
    for (int i = 0;; ++i) {
      pen.plot();
      if (i >= ady) break;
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
    int error = 2 * ady - adx;
    Pen<Op, Code, OnScreen> pen(d, x1, y1);
    for (int n = adx;; --n) {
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
  int error = 2 * adx - ady;
  Pen<Op, Code, OnScreen> pen(d, x1, y1);
  auto walk = [&](auto step) {
    for (int n = ady;; --n) {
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

bool OnTheScreen(i16 x, i16 y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

}  // namespace

template <class Op>
void RasterLineWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  const unsigned code = d.color.hwColor & 15u;
  if (code == 0) return;
  if (y1 == y2) {
    if (OnTheScreen(x1, y1) && OnTheScreen(x2, y2) && x1 <= x2) {
      // Rows are the inner loop of every filled shape: the masks are found once for all planes.
      const int first = x1 >> 3, last = x2 >> 3;
      u8 left = LeftMaskTable[x1 & 7];
      const u8 right = RightMaskTable[x2 & 7];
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
      for (int y = y1; y <= y2; ++y, off = static_cast<u16>(off + kPitch))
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
