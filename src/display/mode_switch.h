// Entering and leaving graphics mode, and the driver's two memory blocks.
#pragma once

#include <optional>

#include "frame/driver.h"

namespace pc98drv {

inline constexpr u16 kWorkBufferParagraphs = 0x400;  // 16,384 bytes
inline constexpr u16 kWorkBufferBytes = 0x4000;
inline constexpr u16 kProbeParagraphs = 0xFF00;

// The palette table handed to BIOS 43h: four drawing settings, then the identity palette.
inline constexpr std::array<u8, 8> PaletteTable = {0x01, 0x00, 0x03, 0x00, 0x67, 0x45, 0x23, 0x01};

u16 OpenGraphics(Driver& driver, FarPtr segmentWord, u16 maxScale, FarPtr status);
void CloseGraphics(Driver& driver);
u16 OpenBuffers(Driver& driver, FarPtr segmentWord, u16 maxScale, FarPtr status);
void ReleaseBuffers(Driver& driver);

// A block of `paragraphs` at the top of the largest free block; the DOS error code on failure.
struct TopBlock {
  u16 segment = 0;
  u16 error = 0;  // 0 on success
};
TopBlock AllocAtTop(Driver& driver, u16 paragraphs);
// Paragraphs of the scale table block for a host's largest divisor.
u16 ScaleTableParagraphs(u16 maxScale);
void ClearScreens(Driver& driver);

}  // namespace pc98drv
