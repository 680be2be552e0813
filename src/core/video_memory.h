// The graphics planes and text layer as the driver addresses them. This file owns plane
// addressing: the segments, the 80-byte pitch, the row and mask tables, and plane views whose
// every access stays inside the plane's 32 KB window.
#pragma once

#include <array>

#include "machine/memory.h"

namespace pc98drv::internal {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;
inline constexpr u16 kPitch = 80;            // bytes per row
inline constexpr u16 kPlaneWindow = 0x8000;  // 32 KB per plane
inline constexpr u16 kPlaneWindowMask = kPlaneWindow - 1;
inline constexpr u16 kPlaneDisplayed = 32000;  // rows 0..399

// Segment of the plane selected by HardwareColorCode bit k.
inline constexpr std::array<u16, 4> kPlaneSegments = {0xA800, 0xB000, 0xB800, 0xE000};
inline constexpr u16 kTextCharSegment = 0xA000;
inline constexpr u16 kTextAttrSegment = 0xA200;
inline constexpr u16 kTextCells = 2000;  // 80 x 25 words

consteval std::array<u16, 480> MakeRowOffsetTable() {
  std::array<u16, 480> t{};
  for (int y = 0; y < 480; ++y) t[y] = static_cast<u16>(y * kPitch);
  return t;
}
consteval std::array<u8, 8> MakeMaskTable(int kind) {
  std::array<u8, 8> t{};
  for (int n = 0; n < 8; ++n) {
    t[n] = static_cast<u8>(kind == 0   ? 0xFF >> n
                           : kind == 1 ? (0xFF << (7 - n)) & 0xFF
                                       : 0x80 >> n);
  }
  return t;
}

inline constexpr auto RowOffsetTable = MakeRowOffsetTable();  // entry y = 80 * y
inline constexpr auto LeftMaskTable = MakeMaskTable(0);       // pixels n..7 of a byte
inline constexpr auto RightMaskTable = MakeMaskTable(1);      // pixels 0..n of a byte
inline constexpr auto BitMaskTable = MakeMaskTable(2);        // pixel n alone

static_assert(RowOffsetTable[399] == 31920 && RowOffsetTable[479] == 38320);
static_assert(LeftMaskTable[3] == 0x1F && RightMaskTable[5] == 0xFC && BitMaskTable[7] == 0x01);

// Byte offset of screen pixel (x, y) within a plane. The row index is taken modulo the table so
// that a caller outside its contract still reads the table, never past it.
constexpr u16 RowAddress(i16 x, i16 y) {
  return static_cast<u16>(RowOffsetTable[static_cast<u16>(y) % RowOffsetTable.size()] +
                          (static_cast<u16>(x) >> 3));
}

// One plane's 32 KB window. Offsets wrap inside the window, so no argument reaches other memory.
class PlaneView {
 public:
  PlaneView() = default;
  explicit PlaneView(u8* base) : base_(base) {}
  u8& operator[](u16 offset) const { return base_[offset & kPlaneWindowMask]; }
  u8* base() const { return base_; }

 private:
  u8* base_ = nullptr;
};

// The four planes, indexed by HardwareColorCode bit.
class VideoMemory {
 public:
  explicit VideoMemory(Memory& memory) {
    for (int k = 0; k < 4; ++k)
      planes_[k] = PlaneView(memory.window(kPlaneSegments[k], kPlaneWindow).data());
  }
  const PlaneView& plane(int k) const { return planes_[k & 3]; }

 private:
  std::array<PlaneView, 4> planes_;
};

// Plane bit order that the rectangle and line fast paths walk: B800h, B000h, A800h, E000h.
inline constexpr std::array<int, 4> kFastPlaneOrder = {2, 1, 0, 3};
// Plane bit order of the shifted image rows and of clearing: E000h, A800h, B000h, B800h.
inline constexpr std::array<int, 4> kShiftedPlaneOrder = {3, 0, 1, 2};

}  // namespace pc98drv::internal
