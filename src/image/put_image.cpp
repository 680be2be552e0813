#include "image/put_image.h"

#include <algorithm>

#include "display/scale.h"
#include "display/work_buffer.h"
#include "raster/image_rows.h"

namespace pc98drv::internal {
namespace {

// up(v): the ceiling of v / scale, through the table, for the rows and pixels cut by the clip.
i16 Up(const Driver& d, i16 v) {
  const u16 s = d.state.scale;
  if (s == 1) return v;
  return AsSigned(ScaleEntry(d, AsWord(i32{v} + i32{s} - 1)));
}

// q(v): v / scale truncated toward zero, for the image's unclipped corner.
i16 Quotient(const Driver& d, i16 v) {
  if (d.state.scale == 1) return v;
  if (v >= 0) return AsSigned(ScaleEntry(d, static_cast<u16>(v)));
  return Sub16(0, AsSigned(ScaleEntry(d, AsWord(-i32{v}))));
}

// Rows an image at work buffer offset `base` may have, counted from row 0 with `stride` bytes
// each, without reading past the buffer's end. Only a caller that passes rows or bytes that do not
// fit its orientation reaches the limit.
i32 RowsInsideWorkBuffer(u16 base, i16 stride) {
  if (stride <= 0) return 0;
  return (i32{kWorkBufferBytes} - base) / stride;
}

}  // namespace

bool OrientImage(Driver& d, FarPtr& image, i16 lastColumn, i16 lastRow, u16 orientation) {
  WorkBufferView wb(d);
  if (!wb.allocated()) return false;
  if (!WithinOrientLimit(static_cast<u16>(lastColumn), static_cast<u16>(lastRow))) return false;
  const u32 lastCol = static_cast<u16>(lastColumn);
  const u32 lastRowIndex = static_cast<u16>(lastRow);
  const u32 product = (lastCol + 9) * (lastRowIndex + 9);

  u8 turn = LowByte(orientation);
  const u16 sourceBytes = static_cast<u16>((lastCol >> 3) + 1);  // source bytes per row
  const u16 turnedBytes =
      static_cast<u16>((lastRowIndex >> 3) + 1);  // bytes per row of a quarter turn
  const GuestMemory& memory = d.guest;
  const FarPtr caller = image;
  bool fromMirror = false;

  if (turn & 4) {
    // The mirror runs first, into the buffer's upper half; any turn then reads that copy.
    for (u32 r = 0; r <= lastRowIndex; ++r) {
      const u16 from = static_cast<u16>((lastRowIndex - r) * sourceBytes);
      const u16 to = static_cast<u16>(kImageMirrorOffset + r * sourceBytes);
      for (u16 j = 0; j < sourceBytes; ++j)
        wb.store8(static_cast<u16>(to + j), memory.load8(caller, static_cast<u16>(from + j)));
    }
    turn = static_cast<u8>((turn ^ 2) & 3);
    if (turn == 0) {
      image = d.limits.workBufferHigh;
      image.segment = wb.segment();
      return true;
    }
    fromMirror = true;
  }
  auto source = [&](u16 off) {
    return fromMirror ? wb.load8(static_cast<u16>(kImageMirrorOffset + off))
                      : memory.load8(caller, off);
  };

  const u16 product16 = static_cast<u16>(product);
  const u16 words = static_cast<u16>(((((product16 >> 3) + 1) >> 1) + 1));
  for (u16 i = 0; i < words; ++i) wb.store16(static_cast<u16>(kImageTurnOffset + 2 * i), 0);

  for (u32 r = 0; r <= lastRowIndex; ++r) {
    for (u32 c = 0; c <= lastCol; ++c) {
      const u8 b = source(static_cast<u16>(r * sourceBytes + (c >> 3)));
      if ((b & (0x80 >> (c & 7))) == 0) continue;
      u32 row, column, stride;
      if (turn == 1) {
        row = lastCol - c, column = r, stride = turnedBytes;
      } else if (turn == 3) {
        row = c, column = lastRowIndex - r, stride = turnedBytes;
      } else {
        row = lastRowIndex - r, column = lastCol - c, stride = sourceBytes;
      }
      const u16 at = static_cast<u16>(kImageTurnOffset + row * stride + (column >> 3));
      wb.store8(at, static_cast<u8>(wb.load8(at) | (0x80 >> (column & 7))));
    }
  }
  image = d.limits.workBuffer;
  image.segment = wb.segment();
  return true;
}

void PutImageRel(Driver& d, FarPtr image, i16 rows, i16 bytesPerRow, i16 dx, i16 dy, i16 lastColumn,
                 i16 lastRow, u16 orientation) {
  GraphicsState& s = d.state;
  s.curX = Add16(s.curX, dx);
  s.curY = Add16(s.curY, dy);
  const i16 x = s.curX;
  const i16 y = s.curY;

  // The logical extent: the image is drawn one pixel per screen pixel, so it covers scale times as
  // many logical units.
  const i16 w = AsSigned(Product16(Product16(static_cast<u16>(bytesPerRow), 8), s.scale));
  const i16 h = AsSigned(Product16(static_cast<u16>(rows), s.scale));
  if (x > s.clipXMax || y > s.clipYMax || Add16(x, w) < s.clipXMin || Add16(y, h) < s.clipYMin) {
    return;
  }
  auto cut = [&](i16 beyond) { return beyond > 0 ? Up(d, beyond) : i16{0}; };
  const i16 bottom = cut(Sub16(Sub16(Add16(y, h), 1), s.clipYMax));
  const i16 top = cut(Sub16(s.clipYMin, y));
  const i16 right = cut(Sub16(Sub16(Add16(x, w), 1), s.clipXMax));
  const i16 left = cut(Sub16(s.clipXMin, x));
  const i16 sx = Add16(s.originX, Quotient(d, Sub16(x, s.clipXMin)));
  const i16 sy = Add16(Add16(s.originY, Quotient(d, Sub16(y, s.clipYMin))), top);
  const bool oriented = LowByte(orientation) != 0;

  if (left == 0 && right == 0) {
    i32 n = i32{rows} - top - bottom;
    if (n <= 0) return;
    if (oriented) {
      if (!OrientImage(d, image, lastColumn, lastRow, orientation)) return;
      n = std::min(n, RowsInsideWorkBuffer(image.offset, bytesPerRow) - top);
      if (n <= 0) return;
    }
    image.offset = static_cast<u16>(
        image.offset + Product16(static_cast<u16>(top), static_cast<u16>(bytesPerRow)));
    WriteImageRows(d, image, static_cast<i16>(n), bytesPerRow, sx, sy);
    return;
  }

  // A horizontal cut removes whole image bytes: no edge masks, one row per call.
  const u16 leftBytes = static_cast<u16>(static_cast<u16>(left + 7) >> 3);
  const u16 rightBytes = static_cast<u16>(static_cast<u16>(right + 7) >> 3);
  const i16 n = Wrap16(i32{bytesPerRow} - leftBytes - rightBytes);
  if (n <= 0) return;
  i32 count = i32{rows} - bottom;
  if (count <= 0) return;
  count -= top;
  if (count <= 0) return;
  if (oriented) {
    if (!OrientImage(d, image, lastColumn, lastRow, orientation)) return;
    count = std::min(count, RowsInsideWorkBuffer(image.offset, bytesPerRow) - top);
    if (count <= 0) return;
  }
  const i16 rowX = Add16(sx, Wrap16(8 * i32{leftBytes}));
  // Rows off the screen write nothing (an image far taller than the screen, outside the
  // guarantees): only those that land on screen rows 0..399 are handed on.
  const i32 firstOnScreen = std::max<i32>(0, -i32{sy});
  const i32 endOnScreen = std::min<i32>(count, kScreenHeight - i32{sy});
  for (i32 k = firstOnScreen; k < endOnScreen; ++k) {
    const u16 row = static_cast<u16>(top + k);
    const FarPtr from{
        image.segment,
        static_cast<u16>(image.offset + leftBytes + Product16(row, static_cast<u16>(bytesPerRow)))};
    WriteImageRows(d, from, 1, n, rowX, Wrap16(i32{sy} + k));
  }
}

}  // namespace pc98drv::internal
