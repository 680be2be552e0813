// A host in a box: a machine, a host block with its stack and scratch memory, the driver image
// loaded into a block of its own, the driver object over it, and the native far-call path.
// The script runner, the tests and the benchmarks build on it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "core/driver.h"
#include "entries/entry_table.h"
#include "executable/loader.h"
#include "host/call_path.h"
#include "host/far_call.h"

namespace pc98drv::internal {

// The host block: code sentinel at 0, parameter block, scratch for the host's data, stack on top.
inline constexpr u16 kHostParagraphs = 0x1000;    // 64 KiB
inline constexpr u16 kHostReturnOffset = 0x0000;  // hlt: where every far call returns
inline constexpr u16 kHostParamBlock = 0x0010;
inline constexpr u16 kHostScratch = 0x0100;
inline constexpr u16 kHostScratchEnd = 0xE000;
inline constexpr u16 kHostStackTop = 0xFFFE;

class Session : public CallPath {
 public:
  // Builds the machine, allocates the host block and the driver block and loads `image`.
  static Result<std::unique_ptr<Session>> Create(std::span<const u8> image,
                                                 const std::string& name);
  // The same with the image this build writes.
  static std::unique_ptr<Session> CreateBuiltIn();

  // InitDriver through offset 0 with a parameter block of this magic; the entry table is
  // known afterwards. Returns the resident size.
  Result<u16> init(u16 magic) override;
  // One entry through the entry table, the arguments in table order.
  Result<CallOutcome> call(int index, std::span<const PushedArg> args) override;
  Result<CallOutcome> callUnobserved(int index, std::span<const PushedArg> args) override;
  Result<CallOutcome> call(int index, std::initializer_list<PushedArg> args) {
    return call(index, std::span<const PushedArg>(args.begin(), args.size()));
  }

  // Told of every call the native path dispatches (a CallRecorder); null for none.
  void setCallObserver(CallObserver* observer) { caller_->setCallObserver(observer); }

  // Bump allocation in the host's scratch area (wraps back to its start when full).
  FarPtr hostAlloc(u16 bytes);
  FarPtr hostBytes(std::span<const u8> bytes);

  Machine& machine() { return *machine_; }
  Memory& memory() { return machine_->memory; }
  Driver& driver() { return *driver_; }
  // The planes and the text layer the driver draws into (its 1 MiB's own windows by default).
  const VideoMemory& video() const { return driver_->video; }
  u16 hostSegment() const { return hostSegment_; }
  u16 loadSegment() const { return loadSegment_; }
  FarPtr entryTable() const { return entryTable_; }
  FarPtr entryAddress(int index) const;
  const ImageHead& head() const { return head_; }

 private:
  Session() = default;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Driver> driver_;
  std::unique_ptr<NativeCaller> caller_;
  ImageHead head_;
  u16 hostSegment_ = 0;
  u16 loadSegment_ = 0;
  FarPtr entryTable_ = {};
  u16 scratchNext_ = kHostScratch;
};

}  // namespace pc98drv::internal
