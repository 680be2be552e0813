#include "raster/pixels.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

#include "raster/planes.h"
#include "raster/span.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

// Clears the pixel bits: what an erase does to every plane.
struct ClearOp {
  static u8 apply(u8 d, u8 s) { return static_cast<u8>(d & ~s); }
  static u64 apply(u64 d, u64 s) { return d & ~s; }
};

// The shapes of a rectangle's rows, each a short loop of its own: one word a row (columns and
// narrow rectangles), two words side by side (most rectangles up to 64 pixels wide), the left
// word, whole words and the right word, or whole rows of the screen as one run of bytes.
enum class RowShape { OneWord, TwoWords, Words, WholeRows };

// The rows of a rectangle in the planes that `Code` selects: byte offsets `begin` up to `end` of
// each plane, a row every kPitch bytes (`begin` already at the row's first word). One plane at a
// time in the fast plane order, the whole rectangle per plane: one plane's rows in turn keep the
// processor's prefetch on one stream.
// `code` is the rectangle's own code, for the writer instantiated for kAnyCode (the real-mode
// build's one writer): an erase or an invert takes all four planes whatever the driver's colour.
template <class Op, unsigned Code, RowShape Shape>
void CodeRect(const Driver& d, unsigned code, int begin, int end, u64 left, u64 right, int whole) {
  // The whole words' mask is hidden from the optimiser: an OR of all ones otherwise becomes a
  // library call per row.
  u64 full = ~u64{0};
  OptimiserBarrier(full);
  const auto planes = [&](auto&& f) {
    if constexpr (Code == kAnyCode) {
      const SelectedPlanes s = PlanesOf(code & 15u);
      for (int i = 0; i < s.count; ++i) f(s.plane[i]);
    } else {
      (void)code;
      ForEachPlane<Code>(d, f);
    }
  };
  planes([&](auto k) {
    const PlaneView base = d.video.plane(k);
    if constexpr (Shape == RowShape::WholeRows) {
      for (int b = begin; b < end; ++b) base.write<u8>(b, Op::apply(base.read<u8>(b), u8{0xFF}));
      return;
    }
    for (int row = begin; row < end; row += kPitch) {
      // The opaque row keeps each loop a row at a time: vectorised, two rows' words would be
      // gathered through the stack and wait there.
      OptimiserBarrier(row);
      const FarBytes p = base.at(row);
      auto combine = [p](int at, u64 mask) { p.write<u64>(at, Op::apply(p.read<u64>(at), mask)); };
      if constexpr (Shape == RowShape::OneWord) {
        combine(0, left);
      } else if constexpr (Shape == RowShape::TwoWords) {
        combine(0, left);
        combine(8, right);
      } else {
        // Written out on the one plane base: through WordSpan::write's array of plane
        // pointers, squares of side 256 took a third longer.
        combine(0, left);
        int i = 8;
        for (int w = 0; w < whole; ++w, i += 8) combine(i, full);
        combine(i, right);
      }
    }
  });
}

template <class Op, RowShape Shape>
constexpr auto kRectRow = MakeCodeTable([](auto code) {
  return &CodeRect<Op, decltype(code)::value, Shape>;
});
template <class Op>
constexpr std::array kCodeRect = {kRectRow<Op, RowShape::OneWord>, kRectRow<Op, RowShape::TwoWords>,
                                  kRectRow<Op, RowShape::Words>, kRectRow<Op, RowShape::WholeRows>};

// One rectangle in the planes of `code`, written through plain pointers into the displayed rows
// a word at a time, its masks found once. A rectangle reaching off the screen is outside every
// caller's contract: only its part on the screen is written, so its cost is bounded by the
// screen.
template <class Op>
void RectOperation(const Driver& d, unsigned code, i16 x1, i16 y1, i16 x2, i16 y2) {
  if (y2 < y1 || x2 < x1) return;  // outside the contract
  const int left = std::max<int>(x1, 0), right = std::min<int>(x2, kScreenWidth - 1);
  const int top = std::max<int>(y1, 0), bottom = std::min<int>(y2, kScreenHeight - 1);
  if (left > right || top > bottom) return;
  const int begin = RowOffsetTable[top], end = begin + (bottom - top + 1) * kPitch;
  PC98DRV_ASSERT(end <= kPlaneDisplayed);
  const WordSpan span(left, right);
  const RowShape shape = left == 0 && right == kScreenWidth - 1 ? RowShape::WholeRows
                         : span.whole < 0                       ? RowShape::OneWord
                         : span.whole == 0                      ? RowShape::TwoWords
                                                                : RowShape::Words;
  kCodeRect<Op>[static_cast<int>(shape)][CodeEntry(code)](d, code, begin + span.first, end,
                                                          span.left, span.right, span.whole);
}

}  // namespace

template <class Op>
void WritePixelWith(Driver& d, i16 x, i16 y) {
  const u16 offset = RowAddress(x, y);
  const u8 bit = BitMaskTable[x & 7];
  const u8 code = d.color.hwColor;
  for (int k = 0; k < 4; ++k) {
    if (code >> k & 1) {
      const PlaneView& p = d.video.plane(k);
      p.store(offset, Op::apply(p.load(offset), bit));
    }
  }
}

template <class Op>
void FillRectPixelsWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  RectOperation<Op>(d, d.color.hwColor, x1, y1, x2, y2);
}

template void WritePixelWith<OrOp>(Driver&, i16, i16);
template void WritePixelWith<XorOp>(Driver&, i16, i16);
template void FillRectPixelsWith<OrOp>(Driver&, i16, i16, i16, i16);
template void FillRectPixelsWith<XorOp>(Driver&, i16, i16, i16, i16);

void EraseRectPixels(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  RectOperation<ClearOp>(d, 15, x1, y1, x2, y2);
}

void InvertRectPixels(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  RectOperation<XorOp>(d, 15, x1, y1, x2, y2);
}

}  // namespace pc98drv::internal
