// The cursor's record beyond its fields in the graphics state.
#pragma once

#include <array>

#include "machine/word.h"

namespace pc98drv::internal {

inline constexpr int kArrowRows = 15;
inline constexpr int kArrowPlanes = 4;
inline constexpr int kArrowMaxBytesPerRow = 2;

// The arrow's save-under record: where it was drawn and the screen bytes it covered.
struct CursorSaveArea {
  u16 offset = 0;      // plane offset of the arrow's top-left byte, the same in every plane
  u8 bytesPerRow = 0;  // 1 on a byte boundary, else 2
  u8 rows = 0;         // rows drawn, 0..15
  // Covered bytes, plane after plane (B800h, B000h, A800h, E000h), row after row, left byte first,
  // packed by the rows and bytes per row actually drawn.
  std::array<u8, kArrowPlanes* kArrowRows* kArrowMaxBytesPerRow> saved = {};
  // Mask and image shifted for an arrow off a byte boundary: left and right byte of each row.
  std::array<u8, kArrowRows* 2> shiftedMask = {};
  std::array<u8, kArrowRows* 2> shiftedImage = {};
};

struct InteractState {
  CursorSaveArea cursorSaveArea;
};

}  // namespace pc98drv::internal
