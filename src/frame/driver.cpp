/*
 * Binds a driver to a machine the caller must keep alive, and logs calls to unbuilt entries.
 */
#include "frame/driver.h"

#include "frame/image_head.h"

namespace pc98drv {

// The Or row matches ColorState's initial writeMode; change both together.
Driver::Driver(Machine& m, u16 codeSeg)
    : machine(m),
      memory(m.memory),
      video(m.memory),
      codeSegment(codeSeg),
      dataSegment(static_cast<u16>(codeSeg + kCodeParagraphs)),
      writers(&WritersFor(WriteMode::Or)) {}

void NotBuiltYet(Driver& driver, u8 entryIndex) {
  driver.notBuiltCalls.push_back(entryIndex);
}

}  // namespace pc98drv
