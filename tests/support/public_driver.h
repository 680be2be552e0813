// The public interfaces on the shared fixture: a pc98drv::Driver with a block for a script's data
// and the image in a block of its own, both from its DOS (so every such driver has them at the
// same segments), and a call path through the C interface's own calls, pc98drv_init_driver and
// pc98drv_call, over which a StepPlayer (support/step_player.h) plays the examples.
#pragma once

#include <pc98drv/pc98drv.hpp>
#include <span>
#include <vector>

#include "caller/call_path.h"
#include "display/screen.h"
#include "entries/init_driver.h"
#include "support/step_player.h"

namespace pc98drv::internal::test {

// The C interface as a call path of the script runner.
class PublicCallPath : public CallPath {
 public:
  PublicCallPath(pc98drv_driver* driver, Memory& memory) : driver_(driver), memory_(memory) {}

  Result<u16> init(u16 magic) override {
    memory_.store16(callerSegment, kCallerParamBlock + kParamCallerMagic, magic);
    u16 resident = 0;
    const pc98drv_error e =
        pc98drv_init_driver(driver_, callerSegment, kCallerParamBlock, &resident);
    if (e != PC98DRV_OK) return Error(pc98drv_strerror(e));
    return resident;
  }
  Result<CallOutcome> call(int index, std::span<const PushedArg> args) override {
    std::vector<u16> words;
    for (const PushedArg& a : args) {
      if (a.far) words.push_back(static_cast<u16>(a.value >> 16));
      words.push_back(static_cast<u16>(a.value));
    }
    u32 result = 0;
    const pc98drv_error e = pc98drv_call(driver_, index, words.data(), words.size(), &result);
    if (e != PC98DRV_OK) return Error(pc98drv_strerror(e));
    CallOutcome out;
    out.ax = static_cast<u16>(result);
    out.dx = static_cast<u16>(result >> 16);
    return out;
  }
  // While the runner makes a call of its own (GetWorkBuffer for `@workbuffer`), `*ownCall` is
  // true, so that a recorder can leave it out as the command's does.
  Result<CallOutcome> callUnobserved(int index, std::span<const PushedArg> args) override {
    if (ownCall != nullptr) *ownCall = true;
    Result<CallOutcome> r = call(index, args);
    if (ownCall != nullptr) *ownCall = false;
    return r;
  }
  bool* ownCall = nullptr;
  u16 callerSegment = 0;  // where the parameter block lies, at kCallerParamBlock

 private:
  pc98drv_driver* driver_;
  Memory& memory_;
};

struct PublicCaller {
  pc98drv::Driver driver;
  u16 data = 0;   // the caller block: parameter block, the script's data
  u16 image = 0;  // where the image lies
  Memory memory{driver.memory()};
  PublicCallPath path{driver.handle(), memory};

  explicit PublicCaller(pc98drv::Driver d = pc98drv::Driver()) : driver(std::move(d)) {
    const std::vector<u8> bytes = pc98drv::BuildImage();
    data = driver.allocateBlock(kCallerParagraphs);
    image = driver.allocateBlock(pc98drv::ImageParagraphs(bytes));
    driver.loadImage(bytes, image);
    path.callerSegment = data;
  }
  PublicCaller(const PublicCaller&) = delete;
  PublicCaller& operator=(const PublicCaller&) = delete;

  // A player of `script` on this driver, from statement `from`.
  StepPlayer player(const Script& script, std::size_t from = 0, bool initialised = false) {
    return StepPlayer(script, memory, {data, kCallerScratch, kCallerScratchEnd}, path, from,
                      initialised);
  }
  // The four plane windows, A800h first, and the work buffer's bytes (none without one).
  std::vector<u8> planes() { return PlaneBytes(VideoMemory(memory)); }
  std::vector<u8> workBuffer() {
    const pc98drv::FarPtr at = driver.GetWorkBuffer();
    if (at.segment == 0) return {};
    const u8* bytes = driver.memory().data() + Memory::Linear(at.segment, at.offset);
    return {bytes, bytes + 0x4000};
  }
};

}  // namespace pc98drv::internal::test
