// Writes the driver image: an MZ executable whose code segment carries the head, the return
// stubs, the entry table and one trap sequence per entry, followed by the data segment.
#pragma once

#include <vector>

#include "machine/word.h"

namespace pc98drv::internal {

std::vector<u8> BuildImage();
// The code segment of that image as it stands before relocation (kCodeBytes bytes): the head,
// the return stubs, the entry table, the entry code and the padding. The loader checks an image
// against it.
std::vector<u8> BuildCodeSegment();

}  // namespace pc98drv::internal
