#include "raster/pixels.h"

#include <algorithm>

#include "raster/span.h"
#include "raster/write_mode.h"

namespace pc98drv {
namespace {

// One rectangle, one plane at a time in the fast plane order, the whole rectangle per plane
// (one plane's rows in turn keep the processor's prefetch on one stream). `apply(old, mask)`
// returns the new byte or 64-bit word. The rectangle is written through plain pointers into the
// displayed rows, a word at a time with its masks found once (whole rows as one run). A rectangle
// reaching off the screen is outside every caller's contract: only its part on the screen is
// written, so its cost is bounded by the screen.
template <class Apply>
void RectOperation(Driver& d, u8 planes, i16 x1, i16 y1, i16 x2, i16 y2, Apply apply) {
  if (y2 < y1 || x2 < x1) return;  // outside the contract
  const int left = std::max<int>(x1, 0), right = std::min<int>(x2, kScreenWidth - 1);
  const int top = std::max<int>(y1, 0), bottom = std::min<int>(y2, kScreenHeight - 1);
  if (left > right || top > bottom) return;
  const WordSpan span(left, right);
  const int rows = bottom - top + 1;
  u8* bases[4];
  WithSelectedPlanes(d, planes, bases, [&](auto n) {
    constexpr int N = decltype(n)::value;
    if (left == 0 && right == kScreenWidth - 1) {
      for (int i = 0; i < N; ++i) {
        u8* const begin = bases[i] + RowOffsetTable[top];
        u8* const end = begin + rows * kPitch;
        for (u8* b = begin; b < end; ++b) *b = apply(*b, u8{0xFF});
      }
      return;
    }
    const int begin = RowOffsetTable[top], end = begin + rows * kPitch;
    if (span.whole < 0) {  // one word a row: columns and narrow rectangles
      for (int i = 0; i < N; ++i) {
        for (int row = begin; row < end; row += kPitch) {
          WordSpan::Words<1>(bases + i, row + span.first, span.left, apply);
        }
      }
      return;
    }
    for (int i = 0; i < N; ++i) {
      for (int row = begin; row < end; row += kPitch) span.template write<1>(bases + i, row, apply);
    }
  });
}

}  // namespace

template <class Op>
void WritePixelWith(Driver& d, i16 x, i16 y) {
  const u16 offset = RowAddress(x, y);
  const u8 bit = BitMaskTable[x & 7];
  const u8 code = d.color.hwColor;
  for (int k = 0; k < 4; ++k) {
    if (code >> k & 1) {
      u8& b = d.video.plane(k)[offset];
      b = Op::apply(b, bit);
    }
  }
}

template <class Op>
void FillRectPixelsWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  RectOperation(d, d.color.hwColor & 15, x1, y1, x2, y2,
                [](auto b, decltype(b) m) { return Op::apply(b, m); });
}

template void WritePixelWith<OrOp>(Driver&, i16, i16);
template void WritePixelWith<XorOp>(Driver&, i16, i16);
template void FillRectPixelsWith<OrOp>(Driver&, i16, i16, i16, i16);
template void FillRectPixelsWith<XorOp>(Driver&, i16, i16, i16, i16);

void EraseRectPixels(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  RectOperation(d, 15, x1, y1, x2, y2,
                [](auto b, decltype(b) m) { return static_cast<decltype(b)>(b & ~m); });
}

void InvertRectPixels(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  RectOperation(d, 15, x1, y1, x2, y2,
                [](auto b, decltype(b) m) { return static_cast<decltype(b)>(b ^ m); });
}

}  // namespace pc98drv
