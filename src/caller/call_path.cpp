/*
 * Turns the hand-shake and the entry calls into far calls, which a derived path carries out.
 * setBlocks must come first, because the memory pointer is null until then.
 */
#include "caller/call_path.h"

#include "driver/image_head.h"
#include "entries/init_driver.h"
#include "machine/hex.h"

namespace pc98drv::internal {

Result<u16> ImageCallPath::init(u16 magic) {
  memory_->store16(callerSegment_, kCallerParamBlock + kParamCallerMagic, magic);
  // Segment in the high word, offset in the low: a caller at 2000h passes 20000010h.
  const PushedArg block{u32{callerSegment_} << 16 | kCallerParamBlock, true};
  Result<CallOutcome> r =
      callFar({loadSegment_, kJumpOffset}, std::span<const PushedArg>(&block, 1));
  if (!r) return r.error();
  // Read only after a successful call, so a failed hand-shake leaves the earlier table address in
  // place.
  entryTable_ = memory_->loadFar(callerSegment_, kCallerParamBlock + kParamEntryTableOff);
  return r->ax;
}

FarPtr ImageCallPath::entryAddress(int index) const {
  // Segment 0 means that no hand-shake has stored a table yet.
  const FarPtr table =
      entryTable_.segment != 0 ? entryTable_ : FarPtr{loadSegment_, kEntryTableOffset};
  return EntryAddress(*memory_, table, index);
}

Result<CallOutcome> ImageCallPath::call(int index, std::span<const PushedArg> args) {
  if (index < 0 || index >= kEntryCount) {
    return Error{"no entry " + Hex(static_cast<u32>(index), 1) + "h"};
  }
  return callFar(entryAddress(index), args);
}

Result<CallOutcome> ImageCallPath::callUnobserved(int index, std::span<const PushedArg> args) {
  CallObserver* const observer = callObserver();
  setCallObserver(nullptr);
  Result<CallOutcome> r = call(index, args);
  setCallObserver(observer);
  return r;
}

}  // namespace pc98drv::internal
