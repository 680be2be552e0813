// The platform services of the C interface: the caller's callbacks behind the machine model's
// service interfaces, and the interrupt flag that a trap carries in and out in FLAGS.
#pragma once

#include "machine/platform.h"
#include "pc98drv/pc98drv.h"

namespace pc98drv::internal {

// Marks `flag` for as long as one of the caller's callbacks runs, so that a callback that calls
// its own driver again can be told so (PC98DRV_ERROR_BUSY) instead of running an entry inside
// an entry. Nested marks restore the outer one.
class CallbackScope {
 public:
  explicit CallbackScope(bool& flag) : flag_(flag), outer_(flag) { flag_ = true; }
  ~CallbackScope() { flag_ = outer_; }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  bool& flag_;
  bool outer_;
};

// DOS through the caller's callbacks; an absent one answers as a DOS without that service.
// `inCallback` is set while a callback runs.
class CallbackDos : public DosServices {
 public:
  CallbackDos(const pc98drv_services& s, bool& inCallback) : s_(s), inCallback_(inCallback) {}
  DosResult allocate(u16 paragraphs) override;
  DosResult free(u16 segment) override;
  DosResult resize(u16 segment, u16 paragraphs) override;
  DosResult printString(u16 ds, u16 dx) override;

 private:
  const pc98drv_services& s_;
  bool& inCallback_;
};

class CallbackDisplay : public DisplayServices {
 public:
  CallbackDisplay(const pc98drv_services& s, bool& inCallback) : s_(s), inCallback_(inCallback) {}
  void call(u8 ah, u16 bx, u16 cx, u16 ds) override;
  void outPort(u16 port, u8 value) override;

 private:
  const pc98drv_services& s_;
  bool& inCallback_;
};

// The interrupt flag as the driver leaves it, passed on to the built-in model or the caller's
// callback. A trap sets it from the guest's FLAGS first and hands it back afterwards.
class TrackedInterrupts final : public InterruptControl {
 public:
  // Exactly one of the two receives every change; both may be absent. `inCallback` is set
  // while the caller's callback runs.
  TrackedInterrupts(InterruptControl* model, const pc98drv_services* callbacks, bool& inCallback)
      : model_(model), callbacks_(callbacks), inCallback_(inCallback) {}
  void disable() override { set(false); }
  void enable() override { set(true); }
  bool enabled() const override { return enabled_; }
  void assume(bool enabled) { enabled_ = enabled; }  // the guest's IF, not a change

 private:
  void set(bool on);
  InterruptControl* model_;
  const pc98drv_services* callbacks_;
  bool& inCallback_;
  bool enabled_ = true;
};

}  // namespace pc98drv::internal
