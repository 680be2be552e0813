#include "raster/line.h"

#include <array>
#include <cstdlib>
#include <type_traits>

#include "raster/pen.h"
#include "raster/span.h"
#include "raster/write_mode.h"

namespace pc98drv {
namespace {

// The planes of a colour code fixed at compile time, as plain pointers held in locals.
template <class Op, unsigned Code>
struct CodePlanes {
  u8* p[4];
  explicit CodePlanes(const Driver& d) {
    for (int k = 0; k < 4; ++k) p[k] = d.video.plane(k).base();
  }
  // Combines `bits` into the byte at `off` of every selected plane. All reads come before any
  // write: the planes lie 32 KB apart, and a read behind a write to the same low address bits
  // would wait for that write.
  void combine(int off, u8 bits) const {
    u8 t[4] = {};
    for (int k = 0; k < 4; ++k) {
      if ((Code >> k & 1) != 0) t[k] = p[k][off];
    }
    for (int k = 0; k < 4; ++k) {
      if ((Code >> k & 1) != 0) p[k][off] = Op::apply(t[k], bits);
    }
  }
};

// X-major on the screen, x increasing, y stepping by `ystep`. The pixels of one byte on one row
// are gathered and the byte is combined once when the walk leaves it; a byte once left is never
// entered again (x and y both move one way), so each byte is read and written once, and no read
// waits for the write of the pixel before.
template <class Op, unsigned Code>
void XMajorOnScreen(const Driver& d, int x, int y, int adx, int ady, int ystep) {
  const CodePlanes<Op, Code> planes(d);
  const int straight = 2 * ady, diagonal = 2 * ady - 2 * adx, rowStep = ystep * kPitch;
  int error = 2 * ady - adx;
  int off = RowOffsetTable[y] + (x >> 3);
  unsigned bit = 0x80u >> (x & 7), gathered = 0;
  for (int n = adx; n > 0; --n) {
    gathered |= bit;
    bit >>= 1;
    const bool step = error > 0;
    error += step ? diagonal : straight;
    if (bit == 0 || step) {
      planes.combine(off, static_cast<u8>(gathered));
      gathered = 0;
      if (bit == 0) {
        bit = 0x80;
        ++off;
      }
      if (step) off += rowStep;
    }
  }
  planes.combine(off, static_cast<u8>(gathered | bit));
}

// Y-major and diagonal on the screen, y increasing, x stepping by `Step`: every pixel is on a
// new row, so each is read and written once.
template <class Op, unsigned Code, int Step>
void YMajorOnScreen(const Driver& d, int x, int y, int adx, int ady) {
  const CodePlanes<Op, Code> planes(d);
  const int straight = 2 * adx, diagonal = 2 * adx - 2 * ady;
  int error = 2 * adx - ady;
  int off = RowOffsetTable[y] + (x >> 3);
  unsigned bit = 0x80u >> (x & 7);
  for (int n = ady;; --n) {
    planes.combine(off, static_cast<u8>(bit));
    if (n == 0) break;
    off += kPitch;
    if (error > 0) {
      error += diagonal;
      if constexpr (Step > 0) {
        bit >>= 1;
        if (bit == 0) {
          bit = 0x80;
          ++off;
        }
      } else {
        bit <<= 1;
        if (bit == 0x100) {
          bit = 0x01;
          --off;
        }
      }
    } else {
      error += straight;
    }
  }
}

template <class Op, unsigned Code, bool OnScreen>
void SlopedLine(Driver& d, int x1, int y1, int x2, int y2) {
  const int adx = std::abs(x2 - x1);
  const int ady = std::abs(y2 - y1);
  if constexpr (OnScreen) {
    if (adx > ady) {
      if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
      XMajorOnScreen<Op, Code>(d, x1, y1, adx, ady, y1 <= y2 ? 1 : -1);
      return;
    }
    // A diagonal is the y-major walk whose error always steps.
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    if (x1 <= x2) {
      YMajorOnScreen<Op, Code, 1>(d, x1, y1, adx, ady);
    } else {
      YMajorOnScreen<Op, Code, -1>(d, x1, y1, adx, ady);
    }
    return;
  }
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
