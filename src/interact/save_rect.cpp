#include "interact/save_rect.h"

#include "interact/work_buffer_block.h"

namespace pc98drv::internal {
namespace {

// Copies a rectangle of one plane to or from the buffer at `at`; returns the buffer offset after
// it. Full-width rows are one block.
template <bool kToBuffer>
int MoveRows(const PlaneView& plane, const FarBytes& buffer, int at, u16 offset, u16 bytes,
             u16 rows) {
  auto move = [&](int planeAt, int n) {
    if (kToBuffer) {
      CopyBytes(buffer, at, plane, planeAt, n);
    } else {
      CopyBytes(plane, planeAt, buffer, at, n);
    }
    at += n;
  };
  if (bytes == kPitch) {
    move(offset, bytes * rows);
    return at;
  }
  for (u16 r = 0; r < rows; ++r) move(offset + kPitch * r, bytes);
  return at;
}

}  // namespace

bool SavedRectFits(u16 offset, u32 bytes, u32 rows) {
  if (bytes == 0 || rows == 0 || bytes > kPitch || rows > u32{kScreenHeight}) return false;
  if ((offset % kPitch) + bytes > kPitch) return false;
  if (offset + (rows - 1) * kPitch + bytes > kPlaneDisplayed) return false;
  return 3 * rows * bytes <= kWorkBufferBytes;
}

void SaveRect(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  GraphicsState& s = d.state;
  const FarBytes buffer = WorkBufferBlock(d);
  // A rectangle beyond the host's guarantees (reversed, off the screen, larger than the buffer)
  // or a missing buffer is refused: nothing is saved, so a later RestoreRect puts nothing back.
  const bool onScreen =
      x1 >= 0 && x1 <= x2 && x2 < kScreenWidth && y1 >= 0 && y1 <= y2 && y2 < kScreenHeight;
  if (!buffer.present() || !onScreen) {
    s.saveRectValid = 0;
    return;
  }
  const i16 left = static_cast<i16>(x1 & ~7);
  const u16 offset = RowAddress(left, y1);
  const u16 bytes = static_cast<u16>(((x2 - left) >> 3) + 1);
  const u16 rows = static_cast<u16>(y2 - y1 + 1);
  if (!SavedRectFits(offset, bytes, rows)) {
    s.saveRectValid = 0;
    return;
  }
  s.saveRectValid = 0xFF;
  s.savedRectOffset = offset;
  s.savedRectBytes = bytes;
  s.savedRectRows = rows;
  int at = 0;
  for (int k : kSavedPlanes) at = MoveRows<true>(d.video.plane(k), buffer, at, offset, bytes, rows);
}

void RestoreRect(Driver& d) {
  GraphicsState& s = d.state;
  if (s.saveRectValid == 0) return;
  s.saveRectValid = 0;
  const FarBytes buffer = WorkBufferBlock(d);
  if (!buffer.present() || !SavedRectFits(s.savedRectOffset, s.savedRectBytes, s.savedRectRows))
    return;
  int at = 0;
  for (int k : kSavedPlanes) {
    at = MoveRows<false>(d.video.plane(k), buffer, at, s.savedRectOffset, s.savedRectBytes,
                         s.savedRectRows);
  }
}

}  // namespace pc98drv::internal
