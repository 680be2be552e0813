#include "core/driver.h"

#include "core/image_head.h"

namespace pc98drv {

Driver::Driver(Machine& m, u16 codeSeg, const ModeWriters& loadWriters)
    : machine(m),
      memory(m.memory),
      video(m.memory),
      codeSegment(codeSeg),
      dataSegment(static_cast<u16>(codeSeg + kCodeParagraphs)),
      writers(&loadWriters) {}

}  // namespace pc98drv
