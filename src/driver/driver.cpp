/*
 * Wires the non-real-mode driver to the caller's memory and services.
 */
#include "driver/driver.h"

#include "driver/image_head.h"

#if !PC98DRV_REAL_MODE
namespace pc98drv::internal {

// `guest` keeps a pointer to this object's `video`, so setVideoMemory redirects guest accesses
// too.
Driver::Driver(const Platform& services, u16 codeSeg, const ModeWriters& loadWriters)
    : platform(services),
      memory(services.memory),
      video(services.memory),
      guest(video),
      codeSegment(codeSeg),
      dataSegment(static_cast<u16>(codeSeg + kCodeParagraphs)) {
  writers = &loadWriters;
}

}  // namespace pc98drv::internal
#endif
