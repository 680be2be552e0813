// The dispatcher: what runs when the image's entry trap fires. It finds the entry from the trap's
// index byte, reads the entry's arguments from the caller's stack, runs the handler and puts the
// result where 16-bit far-call conventions return it.
#pragma once

#include <optional>
#include <string>

#include "core/driver.h"
#include "entries/entry_table.h"

namespace pc98drv::internal {

struct Registers {
  u16 ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, sp = 0;
  u16 cs = 0, ds = 0, es = 0, ss = 0, ip = 0;
  u16 flags = 0x0002;
};

// Told of every call the trap dispatches, just before the entry runs, while the memory its far
// addresses point at still holds what the caller passed. A recorder writes calls down with it.
// The observer must outlive the dispatches it is given to.
class CallObserver {
 public:
  virtual ~CallObserver() = default;
  // InitDriver, with the caller's magic from its parameter block.
  virtual void onInit(u16 magic) = 0;
  virtual void onCall(const Memory& memory, const EntryInfo& entry, const EntryArgs& args) = 0;
};

// Reads an entry's arguments from SS:SP, where SP points at the far return address.
EntryArgs ReadEntryArgs(const GuestMemory& memory, const EntryInfo& entry, u16 ss, u16 sp);

// Runs the trap with index byte `index` (an entry index, or FFh for InitDriver). On return AX,
// and DX for a far address, hold the result. Returns an error text for an index that is none.
// `observer`, when given, is told of the call first.
std::optional<std::string> DispatchTrap(Driver& driver, u8 index, Registers& regs,
                                        CallObserver* observer = nullptr);

}  // namespace pc98drv::internal
