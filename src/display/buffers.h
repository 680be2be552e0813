// The driver's two memory blocks, the scale table and the work buffer, at the top of free DOS
// memory (buffers.cpp).
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

inline constexpr u16 kWorkBufferParagraphs = 0x400;  // 16,384 bytes
inline constexpr u16 kWorkBufferBytes = 0x4000;
inline constexpr u16 kProbeParagraphs = 0xFF00;

// The entries.
u16 OpenBuffers(Driver& driver, FarPtr segmentWord, u16 maxScale, FarPtr status);
void ReleaseBuffers(Driver& driver);
FarPtr GetWorkBuffer(Driver& driver);

// A block of `paragraphs` at the top of the largest free block; the DOS error code on failure.
struct TopBlock {
  u16 segment = 0;
  u16 error = 0;  // 0 on success
};
TopBlock AllocAtTop(Driver& driver, u16 paragraphs);
// Paragraphs of the scale table block for a caller's largest divisor.
u16 ScaleTableParagraphs(u16 maxScale);

// The shared body of OpenBuffers and OpenGraphics: the scale table when there is none, the work
// buffer, the normal mode. True when the scale table could not be had, so that OpenGraphics keeps
// its status 8.
bool OpenBuffersBody(Driver& driver, FarPtr segmentWord, u16 maxScale, FarPtr status);
// Writes the segment word and the status, or the DOS error when the buffer cannot be had. A status
// of 8 stored for a failed scale table earlier in the same call stays.
void AllocWorkBuffer(Driver& driver, FarPtr segmentWord, FarPtr status, bool keepStatus);
void FreeWorkBuffer(Driver& driver);

}  // namespace pc98drv::internal
