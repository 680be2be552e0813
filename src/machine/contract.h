// Contracts in code. PC98DRV_ASSERT(condition) checks a condition that the code after it trusts
// and that no input can break: a writer's inner loop handed a run that its own clip put on the
// screen, a walk's set-up, a window inside the 1 MiB. It is checked in the builds made to find
// faults (debug, sanitizer and fuzz builds define PC98DRV_CONTRACTS) and compiles to nothing in
// release builds. What input can break (a clip window that the caller maps off the screen, a row
// given right to left) is not a contract but a limit that the code keeps in every build.
#pragma once

#if defined(PC98DRV_CONTRACTS) && PC98DRV_CONTRACTS
#include <cstdio>
#include <cstdlib>

namespace pc98drv::internal {
[[noreturn]] inline void ContractBroken(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: contract broken: %s\n", file, line, condition);
  std::abort();
}
}  // namespace pc98drv::internal

#define PC98DRV_ASSERT(condition) \
  ((condition) ? void(0) : ::pc98drv::internal::ContractBroken(#condition, __FILE__, __LINE__))
#else
// Still compiled, never evaluated: a condition that no longer compiles is found in every build.
#define PC98DRV_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif

// A table built at compile time from its source text (the fonts) calls this where the source is
// broken: being no constexpr function, it stops the compilation there, with `why` in the
// message. A `throw` would do the same, but the real-mode build has no exceptions.
namespace pc98drv::internal {
inline void TableSourceBroken(const char* why) {
  static_cast<void>(why);
}
}  // namespace pc98drv::internal
