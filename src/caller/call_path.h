// How the caller's calls reach the driver: natively through the image's code (the far-call walk)
// or through a CPU emulator executing guest code. The script runner plays scripts through either.
// Both share ImageCallPath: the hand-shake, the entry table it hands back and the unobserved
// call; each supplies only its far call and its call observer.
#pragma once

#include <initializer_list>
#include <span>

#include "caller/far_call.h"
#include "result/result.h"

namespace pc98drv::internal {

class CallPath {
 public:
  virtual ~CallPath() = default;
  // InitDriver through offset 0 of the image, with a parameter block of this magic.
  virtual Result<u16> init(u16 magic) = 0;
  // Entry `index` through the entry table, the arguments in table order.
  virtual Result<CallOutcome> call(int index, std::span<const PushedArg> args) = 0;
  // The same for a call the calling side makes for its own bookkeeping (the runner resolving
  // `@workbuffer`): a call observer is not told of it, so a recording holds the script's calls.
  // A path without an observer makes it as any other call.
  virtual Result<CallOutcome> callUnobserved(int index, std::span<const PushedArg> args) {
    return call(index, args);
  }
};

// The caller block's layout that every path shares: code sentinel at 0, parameter block, scratch
// for the caller's data, stack on top.
inline constexpr u16 kCallerParagraphs = 0x1000;    // 64 KiB
inline constexpr u16 kCallerReturnOffset = 0x0000;  // hlt: where every far call returns
inline constexpr u16 kCallerParamBlock = 0x0010;
inline constexpr u16 kCallerScratch = 0x0100;
inline constexpr u16 kCallerScratchEnd = 0xE000;
inline constexpr u16 kCallerStackTop = 0xFFFE;

// A caller with its block at `callerSegment` and the image at `loadSegment`, whatever makes its far
// calls.
class ImageCallPath : public CallPath {
 public:
  // InitDriver through offset 0 with the parameter block at kCallerParamBlock; the entry table
  // is known afterwards. Returns the resident size.
  Result<u16> init(u16 magic) final;
  // One entry through the entry table the hand-shake handed out (the image's own before it).
  Result<CallOutcome> call(int index, std::span<const PushedArg> args) final;
  Result<CallOutcome> callUnobserved(int index, std::span<const PushedArg> args) final;
  Result<CallOutcome> call(int index, std::initializer_list<PushedArg> args) {
    return call(index, std::span<const PushedArg>(args.begin(), args.size()));
  }
  // A far call to any address with the caller's convention.
  virtual Result<CallOutcome> callFar(FarPtr target, std::span<const PushedArg> args) = 0;

  FarPtr entryTable() const { return entryTable_; }
  FarPtr entryAddress(int index) const;

  // Told of every call the path dispatches (a CallRecorder); null for none.
  virtual CallObserver* callObserver() const = 0;
  virtual void setCallObserver(CallObserver* observer) = 0;

 protected:
  void setBlocks(Memory& memory, u16 callerSegment, u16 loadSegment) {
    memory_ = &memory;
    callerSegment_ = callerSegment;
    loadSegment_ = loadSegment;
  }

 private:
  Memory* memory_ = nullptr;
  u16 callerSegment_ = 0;
  u16 loadSegment_ = 0;
  FarPtr entryTable_ = {};
};

}  // namespace pc98drv::internal
