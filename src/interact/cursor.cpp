#include "interact/cursor.h"

#include <algorithm>

#include "display/scale.h"
#include "shapes/rect.h"

namespace pc98drv::internal {
namespace {

constexpr int kArrowLastColumn = 7;  // the arrow is 8 pixels wide
// The arrow never covers the last screen row.
constexpr int kArrowRowLimit = kScreenHeight - 1;

u8 ArrowMask(int r) {
  return CursorShape[static_cast<std::size_t>(r)];
}
u8 ArrowImage(int r) {
  return CursorShape[static_cast<std::size_t>(kArrowRows + r)];
}

// A bar end at distance `size` from `v`. The bar is cut at the ends of the 16-bit range instead of
// wrapping round to the other side, so a crosshair near the edge of logical coordinates keeps
// its visible part.
i16 BarEnd(i16 v, i32 delta) {
  return static_cast<i16>(std::clamp<i32>(i32{v} + delta, -32768, 32767));
}

// The screen position of the arrow for logical (x, y), or false where it is not drawn.
bool ArrowPosition(const Driver& d, i16 x, i16 y, i16& sx, i16& sy) {
  const GraphicsState& s = d.state;
  i16 ox = Sub16(x, s.clipXMin);
  if (ox < 0) return false;
  i16 oy = Sub16(y, s.clipYMin);
  if (oy < 0) return false;
  ox = ScaleOffset(d, ox);
  oy = ScaleOffset(d, oy);
  sx = Add16(ox, s.originX);
  // The arrow is not drawn at all when it would cross the right edge. A position left of the
  // screen only arises from an origin or table outside the caller's guarantees; it is refused too.
  if (sx < 0 || int{sx} + kArrowLastColumn > kScreenWidth - 1) return false;
  sy = Add16(oy, s.originY);
  if (sy < 0 || sy >= kArrowRowLimit) return false;
  return true;
}

}  // namespace

void DrawCrosshair(Driver& d, i16 x, i16 y, i16 size) {
  if (size <= 0) return;
  InvertRect(d, x, BarEnd(y, -i32{size}), x, BarEnd(y, size));
  InvertRect(d, BarEnd(x, -i32{size}), y, BarEnd(x, size), y);
}

void DrawArrowCursor(Driver& d, int rows, i16 x, i16 y) {
  CursorSaveArea& area = d.interact.cursorSaveArea;
  rows = std::clamp(rows, 0, kArrowRows);
  const u16 offset = RowAddress(x, y);
  const int s = x & 7;
  area.offset = offset;
  area.rows = static_cast<u8>(rows);
  std::size_t saved = 0;

  if (s == 0) {
    area.bytesPerRow = 1;
    for (int k : kFastPlaneOrder) {
      const PlaneView& p = d.video.plane(k);
      for (int r = 0; r < rows; ++r) {
        const u16 at = static_cast<u16>(offset + kPitch * r);
        const u8 b = p.load(at);
        area.saved[saved++] = b;
        p.store(at, static_cast<u8>((b & ArrowMask(r)) | ArrowImage(r)));
      }
    }
    return;
  }

  // Off a byte boundary the arrow spans two bytes; the ones shifted into the mask keep the
  // screen on both sides of the arrow's 8 columns.
  area.bytesPerRow = 2;
  const int back = 8 - s;
  for (int r = 0; r < rows; ++r) {
    const u8 mask = ArrowMask(r);
    const u8 image = ArrowImage(r);
    area.shiftedMask[2 * r] = static_cast<u8>((mask >> s) | (0xFF << back));
    area.shiftedMask[2 * r + 1] = static_cast<u8>((mask << back) | (0xFF >> s));
    area.shiftedImage[2 * r] = static_cast<u8>(image >> s);
    area.shiftedImage[2 * r + 1] = static_cast<u8>(image << back);
  }
  for (int k : kFastPlaneOrder) {
    const PlaneView& p = d.video.plane(k);
    for (int r = 0; r < rows; ++r) {
      const u16 at = static_cast<u16>(offset + kPitch * r);
      for (int j = 0; j < 2; ++j) {
        const u16 to = static_cast<u16>(at + j);
        const u8 b = p.load(to);
        area.saved[saved++] = b;
        p.store(to,
                static_cast<u8>((b & area.shiftedMask[2 * r + j]) | area.shiftedImage[2 * r + j]));
      }
    }
  }
}

void EraseArrowCursor(Driver& d) {
  const CursorSaveArea& area = d.interact.cursorSaveArea;
  const int rows = std::min<int>(area.rows, kArrowRows);
  const int width = std::min<int>(area.bytesPerRow, kArrowMaxBytesPerRow);
  std::size_t saved = 0;
  for (int k : kFastPlaneOrder) {
    const PlaneView& p = d.video.plane(k);
    for (int r = 0; r < rows; ++r) {
      const u16 at = static_cast<u16>(area.offset + kPitch * r);
      for (int j = 0; j < width; ++j) p.store(static_cast<u16>(at + j), area.saved[saved++]);
    }
  }
}

void SetCursor(Driver& d, u16 show, i16 x, i16 y) {
  GraphicsState& s = d.state;
  const bool shown = LowByte(show) != 0;
  if (s.cursorStyle != 0) {
    if (s.cursorVisible) {
      DrawCrosshair(d, s.cursorX, s.cursorY, s.cursorSize);
      s.cursorVisible = 0;
    }
    if (shown) {
      s.cursorX = x;
      s.cursorY = y;
      DrawCrosshair(d, x, y, s.cursorSize);
      s.cursorVisible = 1;
    }
    return;
  }
  if (s.cursorVisible) {
    EraseArrowCursor(d);
    s.cursorVisible = 0;
  }
  if (!shown) return;
  i16 sx = 0, sy = 0;
  if (!ArrowPosition(d, x, y, sx, sy)) return;
  DrawArrowCursor(d, std::min(kArrowRows, kArrowRowLimit - sy), sx, sy);
  s.cursorVisible = 1;
}

void SetCursorStyle(Driver& d, u16 style, i16 size) {
  SetCursor(d, 0, 0, 0);  // hides a visible cursor in its old style
  d.state.cursorStyle = LowByte(style);
  d.state.cursorSize = size;
}

}  // namespace pc98drv::internal
