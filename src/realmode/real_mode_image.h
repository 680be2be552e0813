// The real-mode image this build makes: the driver compiled for a 386 in real mode, its head and
// entry stubs, linked into a code and a data segment (src/realmode/realmode.ld) and put into an
// MZ executable by the image builder. `pc98drv image` writes it.
#pragma once

#include <vector>

#include "executable/image_builder.h"

namespace pc98drv::internal {

// The segments as linked and the code offsets of their segment words.
RealModeSegments RealModeParts();
std::vector<u8> BuildRealModeDriverImage();

}  // namespace pc98drv::internal
