// The trap as the caller's routes take it, with the registers: an index that is no entry is an
// error text (the routes that meet it name where it happened).
#pragma once

#include <optional>
#include <string>

#include "entries/call_entry.h"

namespace pc98drv::internal {

struct Registers {
  u16 ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, sp = 0;
  u16 cs = 0, ds = 0, es = 0, ss = 0, ip = 0;
  u16 flags = 0x0002;
};

// Runs the trap with index byte `index` (an entry index, or FFh for InitDriver). On return AX,
// and DX for a far address, hold the result. Returns an error text for an index that is none.
std::optional<std::string> DispatchTrap(Driver& driver, u8 index, Registers& regs,
                                        CallObserver* observer = nullptr);

}  // namespace pc98drv::internal
