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
  // `memory` is the guest's address space as the entry sees it, video memory included.
  virtual void onCall(const GuestMemory& memory, const EntryInfo& entry, const EntryArgs& args) = 0;
};

// Reads an entry's arguments from SS:SP, where SP points at the far return address.
EntryArgs ReadEntryArgs(const GuestMemory& memory, const EntryInfo& entry, u16 ss, u16 sp);

// The same as the `count` argument words in push order (a far address: segment, then offset), the
// form the entries' word readers take; `words` holds kMaxEntryBytes / 2 of them.
inline void ReadEntryWords(const GuestMemory& m, int count, u16 ss, u16 sp, u16* words) {
  // The first word pushed lies highest, the last next to the return address.
  const u16 first = static_cast<u16>(sp + 4);
  if (const u8* const run = m.run(ss, first, 2 * static_cast<u32>(count))) {
    for (int j = 0; j < count; ++j) {
      const int at = 2 * (count - 1 - j);
      words[j] = static_cast<u16>(run[at] | run[at + 1] << 8);
    }
    return;
  }
  for (int j = 0; j < count; ++j)  // wrapping the segment, or across pieces of memory
    words[j] = m.load16(ss, static_cast<u16>(first + 2 * (count - 1 - j)));
}

// Puts an entry's result value where 16-bit far calls return it: AL, AX or DX:AX.
inline void PutResult(ResultKind kind, u32 result, u16& ax, u16& dx) {
  switch (kind) {
    case ResultKind::None:
      break;
    case ResultKind::Byte:
      ax = static_cast<u16>((ax & 0xFF00) | (result & 0xFF));
      break;
    case ResultKind::Word:
      ax = static_cast<u16>(result);
      break;
    case ResultKind::Far:
      ax = static_cast<u16>(result);
      dx = static_cast<u16>(result >> 16);
      break;
  }
}

// Runs the trap with index byte `index` (an entry index, or FFh for InitDriver). On return AX,
// and DX for a far address, hold the result. Returns an error text for an index that is none.
// `observer`, when given, is told of the call first.
std::optional<std::string> DispatchTrap(Driver& driver, u8 index, Registers& regs,
                                        CallObserver* observer = nullptr);

}  // namespace pc98drv::internal
