/*
 * Sorts a trap's index byte into InitDriver, a table entry or an error text that leaves the
 * registers unchanged.
 */
#include "entries/dispatch.h"

#include "driver/image_head.h"
#include "machine/hex.h"

namespace pc98drv::internal {

std::optional<std::string> DispatchTrap(Driver& d, u8 index, Registers& r, CallObserver* observer) {
  // Tested before the range check, which would reject FFh.
  if (index == kInitDriverIndex) {
    r.ax = DispatchInitTrap(d, r.ss, r.sp, observer);
    return std::nullopt;
  }
  if (index >= kEntryCount) {
    return "trap index " + HexByte(index) + " is no entry";
  }
  DispatchEntryTrap(d, index, r.ss, r.sp, r.ax, r.dx, observer);
  return std::nullopt;
}

}  // namespace pc98drv::internal
