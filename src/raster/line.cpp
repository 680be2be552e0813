#include "raster/line.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "raster/line_walk.h"
#include "raster/pen.h"
#include "raster/planes.h"
#include "raster/span.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

// The sloped walks' policies (raster/line_walk.h), one per loop shape, each over the planes of a
// colour code fixed at compile time. Every pixel they are handed is on the screen: a walk with
// an end off the screen is cut to the screen first, so each carries its address forward.

// X-major, the shallow lines: the pixels of one byte on one row are gathered and the byte is
// combined once when the walk leaves it; a byte once left is never entered again (x and y both
// move one way), so each byte is read and written once, and no read waits for the write of the
// pixel before.
template <class Op, unsigned Code>
struct GatheredBytes {
  CodePlanes<Code> planes;
  int off, rowStep;
  unsigned bit, gathered = 0;
  GatheredBytes(const Driver& d, const LineWalk& w)
      : planes(d),
        off(RowOffsetTable[w.y] + (w.x >> 3)),
        rowStep(w.minorStep * kPitch),
        bit(0x80u >> (w.x & 7)) {}
  void pixel() { gathered |= bit; }
  void step(bool minor) {
    bit >>= 1;
    if (bit == 0 || minor) {
      planes.template combine<Op>(off, static_cast<u8>(gathered));
      gathered = 0;
      if (bit == 0) {
        bit = 0x80;
        ++off;
      }
      if (minor) off += rowStep;
    }
  }
  void finish() const { planes.template combine<Op>(off, static_cast<u8>(gathered)); }
};

// X-major with at most 8 pixels a row and a step, the steeper x-major lines, walked a row at a
// time: each row's run (9 pixels at most, so two bytes at most) is one combine of a 16-bit word
// per plane. The word never leaves the row: at the row's last byte it is the word of the last
// two bytes.
template <class Op, unsigned Code>
struct RowRuns {
  CodePlanes<Code> planes;
  int row, rowStep, x;
  RowRuns(const Driver& d, const LineWalk& w)
      : planes(d), row(RowOffsetTable[w.y]), rowStep(w.minorStep * kPitch), x(w.x) {}
  void run(int count) {
    PC98DRV_ASSERT(1 <= count && count <= 9 && 0 <= x && x + count <= kScreenWidth);
    PC98DRV_ASSERT(0 <= row && row < kPlaneDisplayed && row % kPitch == 0);
    const unsigned shift = static_cast<unsigned>(x & 7);
    // Bit 15 is the leftmost pixel of x's byte, bit 7 that of the byte after it.
    const unsigned bits = (0xFFFFu >> shift) & ~(0xFFFFu >> (shift + static_cast<unsigned>(count)));
    const int byte = x >> 3;
    const bool lastByte = byte == kPitch - 1;
    // In memory order on a little-endian host (raster/span.h): the word's first byte is its low
    // half.
    const u16 mask =
        lastByte ? static_cast<u16>(bits & 0xFF00u) : __builtin_bswap16(static_cast<u16>(bits));
    planes.template combine<Op>(row + byte - (lastByte ? 1 : 0), mask);
    x += count;
  }
  void nextRow() { row += rowStep; }
};

// Y-major and diagonal, x stepping by `Step`: every pixel is on a new row, so each is read and
// written once. (The step stays a branch: found by arithmetic instead, the next pixel's address
// would wait for the error, and the walk is slower for it although it never mispredicts.)
template <class Op, unsigned Code, int Step>
struct ColumnSteps {
  CodePlanes<Code> planes;
  int off;
  unsigned bit;
  ColumnSteps(const Driver& d, const LineWalk& w)
      : planes(d), off(RowOffsetTable[w.y] + (w.x >> 3)), bit(0x80u >> (w.x & 7)) {}
  void pixel() { planes.template combine<Op>(off, static_cast<u8>(bit)); }
  void step(bool minor) {
    off += kPitch;
    if (!minor) return;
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
  }
};

// A sloped line: the walk from its left end when x-major, from its upper end otherwise (a
// diagonal is the y-major walk whose error always steps), cut to the screen when an end lies off
// it.
template <class Op, unsigned Code, bool OnScreen>
void SlopedLine(Driver& d, int x1, int y1, int x2, int y2) {
  LineWalk w = SetUpWalk(x1, y1, x2, y2, Diagonal::AlongY);
  if constexpr (!OnScreen) {
    if (!CutWalk(w, 0, kScreenWidth - 1, 0, kScreenHeight - 1)) return;
  }
  if (w.xMajor) {
    if (w.major <= 8 * w.minor) {
      RowRuns<Op, Code> runs(d, w);
      WalkRows(w, runs);
    } else {
      GatheredBytes<Op, Code> bytes(d, w);
      WalkPixels(w, bytes);
      bytes.finish();
    }
  } else if (w.minorStep > 0) {
    ColumnSteps<Op, Code, 1> column(d, w);
    WalkPixels(w, column);
  } else {
    ColumnSteps<Op, Code, -1> column(d, w);
    WalkPixels(w, column);
  }
}

template <class Op, bool OnScreen>
constexpr auto kSloped = MakeCodeTable([](auto code) {
  return &SlopedLine<Op, decltype(code)::value, OnScreen>;
});

// The row case of RasterLine, for a code with at least one plane. A row given right to left, or
// one off the screen, is outside the contract: only its part on the screen is drawn.
template <class Op>
void RowLine(Driver& d, unsigned code, i16 x1, i16 x2, i16 y) {
  if (x1 > x2 || y < 0 || y >= kScreenHeight || x2 < 0 || x1 >= kScreenWidth) return;
  // Rows are the inner loop of every filled shape: the words' masks are found once for all
  // planes.
  const WordSpan span(std::max<int>(x1, 0), std::min<int>(x2, kScreenWidth - 1));
  PlaneView planes[4];
  WithSelectedPlanes(d, code, planes, [&](auto n) {
    constexpr int N = decltype(n)::value;
    span.template write<N>(planes, RowOffsetTable[y], [](u64 b, u64 m) { return Op::apply(b, m); });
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
    const SelectedPlanes planes = PlanesOf(code);
    for (int i = 0; i < planes.count; ++i) {
      const PlaneView& p = d.video.plane(planes.plane[i]);
      u16 off = RowAddress(x1, static_cast<i16>(top));
      for (int y = top; y <= bottom; ++y, off = static_cast<u16>(off + kPitch))
        p.store(off, Op::apply(p.load(off), mask));
    }
    return;
  }
  if (OnTheScreen(x1, y1) && OnTheScreen(x2, y2)) {
    kSloped<Op, true>[CodeEntry(code)](d, x1, y1, x2, y2);
  } else {
    kSloped<Op, false>[CodeEntry(code)](d, x1, y1, x2, y2);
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
