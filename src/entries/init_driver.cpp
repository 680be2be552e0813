/*
 * Answers the load hand-shake through the parameter block: the caller's magic word is read first
 * and decides what else is done, and the driver code and the entry table's far address are written
 * back whatever it was.
 */
#include "entries/init_driver.h"

#include "driver/image_head.h"

namespace pc98drv::internal {

u16 InitDriver(Driver& d, FarPtr block) {
  GuestMemory& m = d.guest;
  const u16 magic = m.load16(block.segment, static_cast<u16>(block.offset + kParamCallerMagic));
  if (magic == kMagicQuiet || magic == kMagicLoud) {
    m.store16(block.segment, static_cast<u16>(block.offset + kParamColorCount),
              d.limits.colorCount);
  }
  const u16 resident = ImageResidentParagraphs();
  // An unknown magic counts as loud here, yet gets no colour count above.
  if (magic != kMagicQuiet) {
    // Neither result is examined: a failed resize still reports the computed size.
    d.platform.dos.resize(d.codeSegment, resident);
    d.platform.dos.printString(d.codeSegment, kSignOnOffset);
  }
  m.store16(block.segment, static_cast<u16>(block.offset + kParamDriverCode), kDriverCode);
  m.store16(block.segment, static_cast<u16>(block.offset + kParamEntryTableSeg), d.codeSegment);
  m.store16(block.segment, static_cast<u16>(block.offset + kParamEntryTableOff),
            ImageEntryTableOffset());
  return resident;
}

}  // namespace pc98drv::internal
