#include "raster/line.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "raster/pen.h"
#include "raster/span.h"
#include "raster/walk_range.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

// The pixels of a walk to draw: all of them when both ends are on the screen; otherwise only
// those on the screen, so that a line reaching far off the screen costs no more than its visible
// part. Every pixel drawn is then on the screen, and the walks can carry its address.
template <bool OnScreen>
WalkRange Run(const WalkShape& w, int major0, int majorLast, int minor0, int minorStep,
              int minorLast) {
  if constexpr (OnScreen) {
    return {0, w.major};
  } else {
    return OnScreenRange(w, major0, majorLast, minor0, minorStep, minorLast);
  }
}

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
  // Combines pixels x..x + count - 1 of the row at byte offset `row` (1 <= count <= 9, so two
  // bytes at most) as one 16-bit word of every selected plane. The word never leaves the row:
  // at the row's last byte it is the word of the last two bytes.
  void combineRun(int row, int x, int count) const {
    PC98DRV_ASSERT(1 <= count && count <= 9 && 0 <= x && x + count <= kScreenWidth);
    PC98DRV_ASSERT(0 <= row && row < kPlaneDisplayed && row % kPitch == 0);
    const unsigned shift = x & 7;
    // Bit 15 is the leftmost pixel of x's byte, bit 7 that of the byte after it.
    const unsigned bits = (0xFFFFu >> shift) & ~(0xFFFFu >> (shift + count));
    const int byte = x >> 3;
    const bool lastByte = byte == kPitch - 1;
    const int off = row + byte - (lastByte ? 1 : 0);
    // In memory order on a little-endian host (raster/span.h): the word's first byte is its low
    // half.
    const u64 mask = lastByte ? bits & 0xFF00u : __builtin_bswap16(static_cast<u16>(bits));
    u16 t[4] = {};
    for (int k = 0; k < 4; ++k) {
      if ((Code >> k & 1) != 0) std::memcpy(&t[k], p[k] + off, 2);
    }
    for (int k = 0; k < 4; ++k) {
      if ((Code >> k & 1) != 0) {
        const auto v = static_cast<u16>(Op::apply(u64{t[k]}, mask));
        std::memcpy(p[k] + off, &v, 2);
      }
    }
  }
};

// The error terms of a walk: the error after a step that moves the minor coordinate gains
// `diagonal`, after one that does not `straight`.
struct WalkSteps {
  int straight, diagonal;
};

// X-major, x increasing, y stepping by `ystep`: `n` + 1 pixels from (x, y), all on the screen,
// with `error` deciding the first minor step. The pixels of one byte on one row are gathered and
// the byte is combined once when the walk leaves it; a byte once left is never entered again (x
// and y both move one way), so each byte is read and written once, and no read waits for the
// write of the pixel before.
template <class Op, unsigned Code>
void XMajorOnScreen(const Driver& d, int x, int y, int n, int error, WalkSteps s, int ystep) {
  const CodePlanes<Op, Code> planes(d);
  const int rowStep = ystep * kPitch;
  int off = RowOffsetTable[y] + (x >> 3);
  unsigned bit = 0x80u >> (x & 7), gathered = 0;
  for (; n > 0; --n) {
    gathered |= bit;
    bit >>= 1;
    const bool step = error > 0;
    error += step ? s.diagonal : s.straight;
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

// X-major with at most 8 pixels a row and a step, the steeper x-major lines: the same walk as
// XMajorOnScreen, a row at a time. A row after a minor step holds `q` or `q` + 1 pixels (q =
// adx / ady, from 1 to 8), which one the error tells with a single comparison: the walk decides
// once a row instead of once a pixel, and each row is one combine of two bytes at most.
// `error` is the error that decides the step after the first pixel; the first row's length
// follows from it by one division.
template <class Op, unsigned Code>
void XMajorRunsOnScreen(const Driver& d, int x, int y, int n, int error, WalkSteps s, int ystep,
                        int q) {
  const CodePlanes<Op, Code> planes(d);
  const int rowStep = ystep * kPitch;
  int row = RowOffsetTable[y];
  int left = n + 1;  // pixels still to draw
  // Straight steps on the row before the step: the least k with error + k straight > 0.
  // The error lies in (diagonal, straight], so k is at most q and a row at most 9 pixels.
  int k = error > 0 ? 0 : std::min(-error / s.straight + 1, q);
  error += k * s.straight + s.diagonal;
  const int shortRun = (q - 1) * s.straight;
  for (;;) {
    const int count = std::min(k + 1, left);
    planes.combineRun(row, x, count);
    left -= count;
    if (left == 0) return;
    x += count;
    row += rowStep;
    // After a step the error lies in (diagonal, straight + diagonal], so the row's straight
    // steps number q - 1 or q.
    const int atShort = error + shortRun;
    k = atShort > 0 ? q - 1 : q;
    error = atShort + (atShort > 0 ? 0 : s.straight) + s.diagonal;
  }
}

// Y-major and diagonal, y increasing, x stepping by `Step`: `n` + 1 pixels from (x, y), all on
// the screen; every pixel is on a new row, so each is read and written once. (The step stays a
// branch: found by arithmetic instead, the next pixel's address would wait for the error, and
// the walk is slower for it although it never mispredicts.)
template <class Op, unsigned Code, int Step>
void YMajorOnScreen(const Driver& d, int x, int y, int n, int error, WalkSteps s) {
  const CodePlanes<Op, Code> planes(d);
  int off = RowOffsetTable[y] + (x >> 3);
  unsigned bit = 0x80u >> (x & 7);
  for (;; --n) {
    planes.combine(off, static_cast<u8>(bit));
    if (n == 0) break;
    off += kPitch;
    if (error > 0) {
      error += s.diagonal;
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
      error += s.straight;
    }
  }
}

// A sloped walk: from its left end when x-major, from its upper end otherwise (a diagonal is the
// y-major walk whose error always steps). With an end off the screen it starts at its first pixel
// on the screen, with the minor offset and the error the full walk has there, and stops after its
// last; the on-screen walks then draw that run.
template <class Op, unsigned Code, bool OnScreen>
void SlopedLine(Driver& d, int x1, int y1, int x2, int y2) {
  constexpr int kLastX = kScreenWidth - 1, kLastY = kScreenHeight - 1;
  const int adx = std::abs(x2 - x1);
  const int ady = std::abs(y2 - y1);
  if (adx > ady) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int ystep = y1 <= y2 ? 1 : -1;
    const WalkShape shape{adx, ady};
    const WalkRange run = Run<OnScreen>(shape, x1, kLastX, y1, ystep, kLastY);
    if (run.first > run.last) return;
    int error = 2 * ady - adx, y0 = y1;
    if constexpr (!OnScreen) {
      error = shape.errorAt(run.first);
      y0 = y1 + ystep * shape.minorSteps(run.first);
    }
    const WalkSteps steps{2 * ady, 2 * ady - 2 * adx};
    if (adx <= 8 * ady) {
      XMajorRunsOnScreen<Op, Code>(d, x1 + run.first, y0, run.last - run.first, error, steps, ystep,
                                   adx / ady);
    } else {
      XMajorOnScreen<Op, Code>(d, x1 + run.first, y0, run.last - run.first, error, steps, ystep);
    }
    return;
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int xstep = x1 <= x2 ? 1 : -1;
  const WalkShape shape{ady, adx};
  const WalkRange run = Run<OnScreen>(shape, y1, kLastY, x1, xstep, kLastX);
  if (run.first > run.last) return;
  int error = 2 * adx - ady, x0 = x1;
  if constexpr (!OnScreen) {
    error = shape.errorAt(run.first);
    x0 = x1 + xstep * shape.minorSteps(run.first);
  }
  const WalkSteps steps{2 * adx, 2 * adx - 2 * ady};
  const int y0 = y1 + run.first, n = run.last - run.first;
  if (xstep > 0) {
    YMajorOnScreen<Op, Code, 1>(d, x0, y0, n, error, steps);
  } else {
    YMajorOnScreen<Op, Code, -1>(d, x0, y0, n, error, steps);
  }
}

template <class Op, bool OnScreen, std::size_t... Codes>
constexpr auto MakeSlopedTable(std::index_sequence<Codes...>) {
  return std::array<void (*)(Driver&, int, int, int, int), sizeof...(Codes)>{
      &SlopedLine<Op, static_cast<unsigned>(Codes), OnScreen>...};
}
template <class Op, bool OnScreen>
constexpr auto kSloped = MakeSlopedTable<Op, OnScreen>(std::make_index_sequence<16>{});

// The row case of RasterLine, for a code with at least one plane. A row given right to left, or
// one off the screen, is outside the contract: only its part on the screen is drawn.
template <class Op>
void RowLine(Driver& d, unsigned code, i16 x1, i16 x2, i16 y) {
  if (x1 > x2 || y < 0 || y >= kScreenHeight || x2 < 0 || x1 >= kScreenWidth) return;
  // Rows are the inner loop of every filled shape: the words' masks are found once for all
  // planes.
  const WordSpan span(std::max<int>(x1, 0), std::min<int>(x2, kScreenWidth - 1));
  u8* bases[4];
  WithSelectedPlanes(d, code, bases, [&](auto n) {
    constexpr int N = decltype(n)::value;
    span.template write<N>(bases, RowOffsetTable[y], [](u64 b, u64 m) { return Op::apply(b, m); });
  });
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

}  // namespace pc98drv::internal
