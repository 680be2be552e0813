#include "raster/line.h"

#include <array>
#include <cstdlib>
#include <type_traits>

#include "raster/pen.h"
#include "raster/span.h"
#include "raster/write_mode.h"

namespace pc98drv {
namespace {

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

// The row case of RasterLine, for a code with at least one plane.
template <class Op>
void RowLine(Driver& d, unsigned code, i16 x1, i16 x2, i16 y) {
  if (OnTheScreen(x1, y) && OnTheScreen(x2, y) && x1 <= x2) {
    // Rows are the inner loop of every filled shape: the words' masks are found once for all
    // planes.
    const WordSpan span(x1, x2);
    u8* bases[4];
    WithSelectedPlanes(d, code, bases, [&](auto n) {
      constexpr int N = decltype(n)::value;
      span.template write<N>(bases, RowOffsetTable[y],
                             [](u64 b, u64 m) { return Op::apply(b, m); });
    });
    return;
  }
  for (int k : kFastPlaneOrder) {
    if ((code >> k & 1) == 0) continue;
    const PlaneView& p = d.video.plane(k);
    ApplySpan(RowAddress(x1, y), x1, x2, [&](u16 off, u8 m) { p[off] = Op::apply(p[off], m); });
  }
}

}  // namespace

template <class Op>
void RasterLineWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  const unsigned code = d.color.hwColor & 15u;
  if (code == 0) return;
  if (y1 == y2) {
    RowLine<Op>(d, code, x1, x2, y1);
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

template <class Op>
void WriteRowSpansWith(Driver& d, const RowSpan* spans, int count) {
  const unsigned code = d.color.hwColor & 15u;
  if (code == 0) return;
  for (int i = 0; i < count; ++i) RowLine<Op>(d, code, spans[i].x1, spans[i].x2, spans[i].y);
}

template void RasterLineWith<OrOp>(Driver&, i16, i16, i16, i16);
template void RasterLineWith<XorOp>(Driver&, i16, i16, i16, i16);
template void WriteRowSpansWith<OrOp>(Driver&, const RowSpan*, int);
template void WriteRowSpansWith<XorOp>(Driver&, const RowSpan*, int);

}  // namespace pc98drv
