// A caller in a box: a machine, a caller block with its stack and scratch memory, the driver image
// loaded into a block of its own, the driver object over it, and the native far-call path.
// The script runner, the tests and the benchmarks build on it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "caller/call_path.h"
#include "caller/far_call.h"
#include "driver/driver.h"
#include "entries/entry_table.h"
#include "executable/loader.h"

namespace pc98drv::internal {

class Session : public ImageCallPath {
 public:
  // Builds the machine, allocates the caller block and the driver block and loads `image`.
  static Result<std::unique_ptr<Session>> Create(std::span<const u8> image,
                                                 const std::string& name);
  // The same with the image this build writes.
  static std::unique_ptr<Session> CreateBuiltIn();

  // The native far-call walk from the caller block's stack, returning to its hlt.
  Result<CallOutcome> callFar(FarPtr target, std::span<const PushedArg> args) override {
    return caller_->call(target, args);
  }
  CallObserver* callObserver() const override { return caller_->callObserver(); }
  void setCallObserver(CallObserver* observer) override { caller_->setCallObserver(observer); }

  // Bump allocation in the caller's scratch area (wraps back to its start when full).
  FarPtr callerAlloc(u16 bytes);
  FarPtr callerBytes(std::span<const u8> bytes);

  Machine& machine() { return *machine_; }
  Memory& memory() { return machine_->memory; }
  Driver& driver() { return *driver_; }
  // The planes and the text layer the driver draws into (its 1 MiB's own windows by default).
  const VideoMemory& video() const { return driver_->video; }
  u16 callerSegment() const { return callerSegment_; }
  u16 loadSegment() const { return loadSegment_; }
  const ImageHead& head() const { return head_; }

 private:
  Session() = default;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Driver> driver_;
  std::unique_ptr<NativeCaller> caller_;
  ImageHead head_;
  u16 callerSegment_ = 0;
  u16 loadSegment_ = 0;
  u16 scratchNext_ = kCallerScratch;
};

}  // namespace pc98drv::internal
