/*
 * Sets up a driver whose data segment lies kCodeParagraphs above its code segment.
 */
#include "core/driver.h"

#include "core/image_head.h"

namespace pc98drv {

// Only loadWriters' address is kept.
Driver::Driver(const Platform& platform, u16 codeSeg, const ModeWriters& loadWriters)
    : machine(platform),
      memory(platform.memory),
      video(platform.memory),
      codeSegment(codeSeg),
      dataSegment(static_cast<u16>(codeSeg + kCodeParagraphs)),
      writers(&loadWriters) {}

}  // namespace pc98drv
