// The platform services of the C interface: the caller's callbacks behind the machine model's
// service interfaces, and the interrupt flag that a trap carries in and out in FLAGS.
#pragma once

#include "machine/platform.h"
#include "pc98drv/pc98drv.h"

namespace pc98drv::internal {

// DOS through the caller's callbacks; an absent one answers as a DOS without that service.
class CallbackDos : public DosServices {
 public:
  explicit CallbackDos(const pc98drv_services& s) : s_(s) {}
  DosResult allocate(u16 paragraphs) override;
  DosResult free(u16 segment) override;
  DosResult resize(u16 segment, u16 paragraphs) override;
  DosResult printString(u16 ds, u16 dx) override;

 private:
  const pc98drv_services& s_;
};

class CallbackDisplay : public DisplayServices {
 public:
  explicit CallbackDisplay(const pc98drv_services& s) : s_(s) {}
  void call(u8 ah, u16 bx, u16 cx, u16 ds) override;
  void outPort(u16 port, u8 value) override;

 private:
  const pc98drv_services& s_;
};

// The interrupt flag as the driver leaves it, passed on to the built-in model or the caller's
// callback. A trap sets it from the guest's FLAGS first and hands it back afterwards.
class TrackedInterrupts final : public InterruptControl {
 public:
  // Exactly one of the two receives every change; both may be absent.
  TrackedInterrupts(InterruptControl* model, const pc98drv_services* callbacks)
      : model_(model), callbacks_(callbacks) {}
  void disable() override { set(false); }
  void enable() override { set(true); }
  bool enabled() const override { return enabled_; }
  void assume(bool enabled) { enabled_ = enabled; }  // the guest's IF, not a change

 private:
  void set(bool on);
  InterruptControl* model_;
  const pc98drv_services* callbacks_;
  bool enabled_ = true;
};

}  // namespace pc98drv::internal
