// The one dispatch: every route by which an entry is reached (the image's trap under the native
// walk, the emulated CPU or an embedder's CPU, the C interface's calls) ends in CallEntry, with
// the entry's argument words in push order and an optional observer that is told of the call
// first. The trap routes read those words from the caller's stack (DispatchEntryTrap) and put
// the result where 16-bit far-call conventions return it. Nothing here needs more of the
// standard library than the entry table does, so that every build of the driver can use it.
#pragma once

#include "driver/driver.h"
#include "entries/entry_table.h"

namespace pc98drv::internal {

// Told of every call, just before the entry runs, while the memory its far addresses point at
// still holds what the caller passed. A recorder writes calls down with it. The observer must
// outlive the dispatches it is given to.
class CallObserver {
 public:
  virtual ~CallObserver() = default;
  // InitDriver, with the caller's magic from its parameter block.
  virtual void onInit(u16 magic) = 0;
  // `memory` is the guest's address space as the entry sees it, video memory included; `words`
  // the entry's argument words in push order (ArgsOfWords gives them as arguments).
  virtual void onCall(const GuestMemory& memory, const EntryInfo& entry, const u16* words) = 0;
};

// Tells `observer` of the call, then makes it: out of the hot path of CallEntry.
int CallObserved(Driver& driver, int index, const u16* words, u32* result, CallObserver& observer);

// Runs entry `index` (0 <= index < kEntryCount) on its argument words in push order (a far
// address: segment, then offset); the value (DX:AX, a byte in the low 8 bits, 0 for none) goes
// to `*result` unless it is null. Returns 0, so that a caller can make this call its last.
[[gnu::always_inline]] inline int CallEntry(Driver& driver, int index, const u16* words,
                                            u32* result, CallObserver* observer = nullptr) {
  if (observer != nullptr) [[unlikely]]
    return CallObserved(driver, index, words, result, *observer);
  return kEntryCalls[static_cast<std::size_t>(index)].wordsHandler(driver, words, result);
}

// InitDriver with the parameter block at `block`; returns the resident size in paragraphs.
u16 CallInitDriver(Driver& driver, FarPtr block, CallObserver* observer = nullptr);

// The `count` argument words of a call from SS:SP, where SP points at the far return address,
// in push order; `words` holds kMaxEntryBytes / 2 of them.
[[gnu::always_inline]] inline void ReadEntryWords(const GuestMemory& m, int count, u16 ss, u16 sp,
                                                  u16* words) {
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

// The trap of entry `index` with its arguments on SS:SP: its words from the stack through
// CallEntry, its result into AX (and DX).
// Inlined into each route: the trap's fast path is this and little else.
[[gnu::always_inline]] inline void DispatchEntryTrap(Driver& driver, int index, u16 ss, u16 sp,
                                                     u16& ax, u16& dx,
                                                     CallObserver* observer = nullptr) {
  const EntryCall& call = kEntryCalls[static_cast<std::size_t>(index)];
  u16 words[kMaxEntryBytes / 2];
  ReadEntryWords(driver.guest, call.words, ss, sp, words);
  u32 result = 0;
  CallEntry(driver, index, words, &result, observer);
  PutResult(call.result, result, ax, dx);
}

// The trap of InitDriver: the far address of its parameter block on SS:SP.
u16 DispatchInitTrap(Driver& driver, u16 ss, u16 sp, CallObserver* observer = nullptr);

}  // namespace pc98drv::internal
