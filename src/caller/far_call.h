// The caller's side of the calling convention without a CPU emulator: the caller pushes the
// arguments on the machine's stack in the order of the table (far addresses segment first),
// pushes its return address and enters the image at CS:offset. The image's own code is then
// followed instruction by instruction: the near jumps, the entry trap (handed to the
// dispatcher) and the RETF n that removes the entry's bytes.
#pragma once

#include <span>

#include "entries/dispatch.h"
#include "result/result.h"

namespace pc98drv::internal {

// One argument as the caller pushes it.
struct PushedArg {
  u32 value;  // a word, or segment << 16 | offset
  bool far;
};

struct CallOutcome {
  u16 ax = 0;
  u16 dx = 0;
  u16 spBefore = 0;  // SP before the arguments were pushed
  u16 spPushed = 0;  // SP with the arguments pushed, before the return address
  u16 spAfter = 0;   // SP after the return
  u16 bytesRemoved() const { return static_cast<u16>(spAfter - spPushed); }
};

class NativeCaller {
 public:
  // `returnTo` is the caller's return address; the walk ends when a far return reaches it.
  NativeCaller(Driver& driver, u16 ss, u16 sp, FarPtr returnTo)
      : driver_(driver), ss_(ss), sp_(sp), returnTo_(returnTo) {}

  Result<CallOutcome> call(FarPtr target, std::span<const PushedArg> args);
  // Told of every trap the walk dispatches; null for none.
  void setCallObserver(CallObserver* observer) { observer_ = observer; }
  CallObserver* callObserver() const { return observer_; }
  u16 sp() const { return sp_; }
  u16 ss() const { return ss_; }

 private:
  Driver& driver_;
  u16 ss_;
  u16 sp_;
  FarPtr returnTo_;
  CallObserver* observer_ = nullptr;
};

// Pushes `args` on SS:SP as the caller does and returns the new SP.
u16 PushArgs(Memory& memory, u16 ss, u16 sp, std::span<const PushedArg> args);

}  // namespace pc98drv::internal
