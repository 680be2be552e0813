// The caller's calls executed by the emulated processor: every call runs a small 8086 routine in
// the caller block that pushes the arguments with the caller's convention, far-calls the entry
// through its table address and halts. The script runner plays scripts through it as through
// the native path, on the same session.
#pragma once

#include <memory>
#include <span>

#include "caller/session.h"
#include "cpu/emulated_cpu.h"

namespace pc98drv::internal {

// The calling routine and its data, between the session's scratch area and its stack, which
// never grows that deep.
inline constexpr u16 kCallCodeOffset = 0xE000;    // the routine below
inline constexpr u16 kCallTargetOffset = 0xE010;  // far address called: offset, segment
inline constexpr u16 kCallArgsOffset = 0xE020;    // the words to push, in push order
inline constexpr int kCallMaxWords = 16;
static_assert(kCallerScratchEnd <= kCallCodeOffset);

class CpuCallPath : public ImageCallPath {
 public:
  static Result<std::unique_ptr<CpuCallPath>> Create(Session& session);

  // The routine calling any far address (the benchmarks call a bare far return).
  Result<CallOutcome> callFar(FarPtr target, std::span<const PushedArg> args) override;
  CallObserver* callObserver() const override { return cpu_->callObserver(); }
  void setCallObserver(CallObserver* observer) override { cpu_->setCallObserver(observer); }

  EmulatedCpu& cpu() { return *cpu_; }
  Session& session() { return session_; }

 private:
  CpuCallPath(Session& session, std::unique_ptr<EmulatedCpu> cpu);
  void writeRoutine();

  Session& session_;
  std::unique_ptr<EmulatedCpu> cpu_;
  u16 sp_ = kCallerStackTop;
};

}  // namespace pc98drv::internal
