// The graphics cursor: an arrow drawn with save-under, or a crosshair of two inverted bars.
//
//   SetCursor, SetCursorStyle   the entries
//   DrawCrosshair               both bars through InvertRect
//   DrawArrowCursor             saves the covered bytes and draws the arrow
//   EraseArrowCursor            puts the saved bytes back
#pragma once

#include <array>

#include "driver/driver.h"

namespace pc98drv::internal {

void SetCursor(Driver& d, u16 show, i16 x, i16 y);
void SetCursorStyle(Driver& d, u16 style, i16 size);

// 15 mask bytes, then 15 image bytes, a byte per row from the top, bit 7 the leftmost pixel. A
// mask bit of 1 keeps the screen; 0 clears the pixel in all four planes and sets the image bit.
inline constexpr std::array<u8, 30> CursorShape = {
    0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00, 0x00, 0x03, 0x03, 0x61, 0xE1, 0xF0, 0xF0, 0xF0,
    0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xF0, 0xD8, 0x98, 0x0C, 0x0C, 0x06, 0x06, 0x00};

// Inverts the vertical and the horizontal bar of half-length `size` (logical units) at (x, y); the
// centre pixel belongs to both and keeps its colour. Nothing for a size of 0 or less.
void DrawCrosshair(Driver& d, i16 x, i16 y, i16 size);
// `rows` (1..15) rows of the arrow with its top-left pixel at screen (x, y). Callers keep the
// arrow's bytes on the screen: 0 <= x <= 632 and y + rows <= 399.
void DrawArrowCursor(Driver& d, int rows, i16 x, i16 y);
void EraseArrowCursor(Driver& d);

}  // namespace pc98drv::internal
