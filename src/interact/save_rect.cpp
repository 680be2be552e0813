#include "interact/save_rect.h"

#include <cstring>

#include "interact/work_buffer_block.h"

namespace pc98drv::internal {
namespace {

// Copies a rectangle of one plane to or from the buffer; full-width rows are one block.
template <bool kToBuffer>
u8* MoveRows(u8* plane, u8* buffer, u16 offset, u16 bytes, u16 rows) {
  const std::size_t n = bytes;
  if (bytes == kPitch) {
    if (kToBuffer) {
      std::memcpy(buffer, plane + offset, n * rows);
    } else {
      std::memcpy(plane + offset, buffer, n * rows);
    }
    return buffer + n * rows;
  }
  for (u16 r = 0; r < rows; ++r, buffer += n) {
    u8* row = plane + offset + std::size_t{kPitch} * r;
    if (kToBuffer) {
      std::memcpy(buffer, row, n);
    } else {
      std::memcpy(row, buffer, n);
    }
  }
  return buffer;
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
  u8* buffer = WorkBufferBlock(d);
  // A rectangle beyond the host's guarantees (reversed, off the screen, larger than the buffer)
  // or a missing buffer is refused: nothing is saved, so a later RestoreRect puts nothing back.
  const bool onScreen =
      x1 >= 0 && x1 <= x2 && x2 < kScreenWidth && y1 >= 0 && y1 <= y2 && y2 < kScreenHeight;
  if (buffer == nullptr || !onScreen) {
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
  for (int k : kSavedPlanes)
    buffer = MoveRows<true>(d.video.plane(k).base(), buffer, offset, bytes, rows);
}

void RestoreRect(Driver& d) {
  GraphicsState& s = d.state;
  if (s.saveRectValid == 0) return;
  s.saveRectValid = 0;
  u8* buffer = WorkBufferBlock(d);
  if (buffer == nullptr || !SavedRectFits(s.savedRectOffset, s.savedRectBytes, s.savedRectRows))
    return;
  for (int k : kSavedPlanes) {
    buffer = MoveRows<false>(d.video.plane(k).base(), buffer, s.savedRectOffset, s.savedRectBytes,
                             s.savedRectRows);
  }
}

}  // namespace pc98drv::internal
