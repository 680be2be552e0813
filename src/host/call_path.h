// How the host's calls reach the driver: natively through the image's code (the far-call walk)
// or through a CPU emulator executing host code. The script runner plays scripts through either.
#pragma once

#include <span>

#include "host/far_call.h"
#include "result/result.h"

namespace pc98drv::internal {

class CallPath {
 public:
  virtual ~CallPath() = default;
  // InitDriver through offset 0 of the image, with a parameter block of this magic.
  virtual Result<u16> init(u16 magic) = 0;
  // Entry `index` through the entry table, the arguments in table order.
  virtual Result<CallOutcome> call(int index, std::span<const PushedArg> args) = 0;
  // The same for a call the host side makes for its own bookkeeping (the runner resolving
  // `@workbuffer`): a call observer is not told of it, so a recording holds the script's calls.
  // A path without an observer makes it as any other call.
  virtual Result<CallOutcome> callUnobserved(int index, std::span<const PushedArg> args) {
    return call(index, args);
  }
};

}  // namespace pc98drv::internal
