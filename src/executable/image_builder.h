// Writes the driver image: an MZ executable whose code segment carries the head, the return
// stubs, the entry table and one trap sequence per entry, followed by the data segment.
#pragma once

#include <span>
#include <vector>

#include "machine/word.h"

namespace pc98drv::internal {

std::vector<u8> BuildImage();
// The code segment of that image as it stands before relocation (kCodeBytes bytes): the head,
// the return stubs, the entry table, the entry code and the padding. The loader checks an image
// against it.
std::vector<u8> BuildCodeSegment();

// The real-mode image's two segments as linked, and the code offsets of the words in the code
// that hold a segment (the DriverName segment word at 5 among them; each holds its segment's
// paragraph counted from the load segment, which the load adds).
struct RealModeSegments {
  std::span<const u8> code;
  std::span<const u8> data;
  std::span<const u16> segmentWords;
};
// Writes the MZ executable of those segments: the code from the load image's first byte, the
// data at the next paragraph, one relocation per segment word, and the paragraphs beyond the
// load image that the resident size (data paragraphs + 2 + code paragraphs) asks for.
std::vector<u8> BuildRealModeImage(const RealModeSegments& segments);

}  // namespace pc98drv::internal
