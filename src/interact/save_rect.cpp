#include "interact/save_rect.h"

#include "interact/work_buffer_block.h"

namespace pc98drv::internal {
namespace {

// Copies a rectangle of one plane to or from the buffer, row after row, each row a forward move
// from its first byte; `at` is where the image continues in the buffer. A buffer in one piece of
// memory is one pointer, and full-width rows, which follow one another in both places, are one
// move. A buffer that runs across the edge of a video window, or past the end of the 1 MiB, goes
// byte by byte through the guest address map, each byte where the processor would find it.
template <bool kToBuffer>
u16 MoveRows(const PlaneView& plane, WorkBufferView& buffer, u16 at, u16 offset, u16 bytes,
             u16 rows) {
  const std::size_t n = bytes;
  if (const FarBytes block = buffer.block(); block.present()) {
    const auto move = [&](const FarBytes& row, const FarBytes& saved, std::size_t count) {
      if (kToBuffer) {
        ForwardMove(saved, row, count);
      } else {
        ForwardMove(row, saved, count);
      }
    };
    if (bytes == kPitch) {
      move(plane.at(offset), block.at(at), n * rows);
    } else {
      for (u16 r = 0; r < rows; ++r)
        move(plane.at(offset + kPitch * r), block.at(int(at + n * r)), n);
    }
    return static_cast<u16>(at + n * rows);
  }
  for (u16 r = 0; r < rows; ++r) {
    for (u16 j = 0; j < bytes; ++j, ++at) {
      const u16 screen = static_cast<u16>(offset + kPitch * r + j);
      if (kToBuffer) {
        buffer.store8(at, plane.load(screen));
      } else {
        plane.store(screen, buffer.load8(at));
      }
    }
  }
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
  WorkBufferView buffer(d);
  // A rectangle beyond the caller's guarantees (reversed, off the screen, larger than the buffer)
  // or a missing buffer is refused: nothing is saved, so a later RestoreRect puts nothing back.
  const bool onScreen =
      x1 >= 0 && x1 <= x2 && x2 < kScreenWidth && y1 >= 0 && y1 <= y2 && y2 < kScreenHeight;
  if (!buffer.allocated() || !onScreen) {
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
  u16 at = 0;
  for (int k : kSavedPlanes) at = MoveRows<true>(d.video.plane(k), buffer, at, offset, bytes, rows);
}

void RestoreRect(Driver& d) {
  GraphicsState& s = d.state;
  if (s.saveRectValid == 0) return;
  s.saveRectValid = 0;
  WorkBufferView buffer(d);
  if (!buffer.allocated() || !SavedRectFits(s.savedRectOffset, s.savedRectBytes, s.savedRectRows))
    return;
  u16 at = 0;
  for (int k : kSavedPlanes) {
    at = MoveRows<false>(d.video.plane(k), buffer, at, s.savedRectOffset, s.savedRectBytes,
                         s.savedRectRows);
  }
}

}  // namespace pc98drv::internal
