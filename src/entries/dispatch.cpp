#include "entries/dispatch.h"

#include <cstdio>

#include "core/image_head.h"
#include "entries/init_driver.h"

namespace pc98drv::internal {

EntryArgs ReadEntryArgs(const GuestMemory& m, const EntryInfo& e, u16 ss, u16 sp) {
  // The last argument lies next to the return address; a far address reads offset, segment.
  EntryArgs args;
  u16 pos = static_cast<u16>(sp + 4);
  for (int i = e.argCount - 1; i >= 0; --i) {
    if (IsFar(e.args[i])) {
      args.values[i] = u32{m.load16(ss, static_cast<u16>(pos + 2))} << 16 | m.load16(ss, pos);
      pos = static_cast<u16>(pos + 4);
    } else {
      args.values[i] = m.load16(ss, pos);
      pos = static_cast<u16>(pos + 2);
    }
  }
  return args;
}

std::optional<std::string> DispatchTrap(Driver& d, u8 index, Registers& r, CallObserver* observer) {
  if (index == kInitDriverIndex) {
    const FarPtr block = d.guest.loadFar(r.ss, static_cast<u16>(r.sp + 4));
    if (observer != nullptr) {
      observer->onInit(
          d.guest.load16(block.segment, static_cast<u16>(block.offset + kParamCallerMagic)));
    }
    r.ax = InitDriver(d, block);
    return std::nullopt;
  }
  if (index >= kEntryCount) {
    char text[40];
    std::snprintf(text, sizeof text, "trap index %02Xh is no entry", static_cast<unsigned>(index));
    return std::string(text);
  }
  const EntryInfo& e = Entry(index);
  u32 result = 0;
  if (observer != nullptr) [[unlikely]] {
    const EntryArgs args = ReadEntryArgs(d.guest, e, r.ss, r.sp);
    observer->onCall(d.guest, e, args);
    result = e.handler(d, args);
  } else {
    // Nobody needs the arguments as a record: the words go to the entry's own reader of them.
    u16 words[kMaxEntryBytes / 2];
    ReadEntryWords(d.guest, e.bytes / 2, r.ss, r.sp, words);
    e.wordsHandler(d, words, &result);
  }
  PutResult(e.result, result, r.ax, r.dx);
  return std::nullopt;
}

}  // namespace pc98drv::internal
