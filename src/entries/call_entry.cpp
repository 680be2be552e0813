/*
 * Holds the out-of-line part of dispatch: entry calls that have an observer, and InitDriver, whose
 * trap route goes through CallInitDriver so that one place reports the magic.
 */
#include "entries/call_entry.h"

#include "entries/init_driver.h"

namespace pc98drv::internal {

int CallObserved(Driver& d, int index, const u16* words, u32* result, CallObserver& observer) {
  const EntryInfo& e = kEntryTable[static_cast<std::size_t>(index)];
  observer.onCall(d.guest, e, words);
  return e.wordsHandler(d, words, result);
}

u16 CallInitDriver(Driver& d, FarPtr block, CallObserver* observer) {
  if (observer != nullptr) {
    observer->onInit(
        d.guest.load16(block.segment, static_cast<u16>(block.offset + kParamCallerMagic)));
  }
  return InitDriver(d, block);
}

// SP + 4 skips the far return address; the cast wraps within the segment, so SP = FFFEh reads from
// 0002h.
u16 DispatchInitTrap(Driver& d, u16 ss, u16 sp, CallObserver* observer) {
  return CallInitDriver(d, d.guest.loadFar(ss, static_cast<u16>(sp + 4)), observer);
}

}  // namespace pc98drv::internal
