/*
 * Passes the machine model's DOS, display and interrupt-flag requests on to the caller's C
 * callbacks, handing each one the caller's user pointer first. Every callback is tested for null
 * before use and runs under a CallbackScope, which marks the shared flag until it returns.
 */
#include "api/services.h"

namespace pc98drv::internal {
namespace {

DosResult FromC(const pc98drv_dos_result& r) {
  return {r.carry != 0, r.ax, r.bx};
}

}  // namespace

DosResult CallbackDos::allocate(u16 paragraphs) {
  // Carry set with BX 0 reads, as DOS reports a failed allocation, as a largest free block of zero
  // paragraphs.
  if (s_.dos_allocate == nullptr) return {true, kDosErrorNoMemory, 0};
  const CallbackScope scope(inCallback_);
  return FromC(s_.dos_allocate(s_.user, paragraphs));
}

DosResult CallbackDos::free(u16 segment) {
  if (s_.dos_free == nullptr) return {true, kDosErrorBadBlock, 0};
  const CallbackScope scope(inCallback_);
  return FromC(s_.dos_free(s_.user, segment));
}

DosResult CallbackDos::resize(u16 segment, u16 paragraphs) {
  if (s_.dos_resize == nullptr) return {true, kDosErrorNoMemory, 0};
  const CallbackScope scope(inCallback_);
  return FromC(s_.dos_resize(s_.user, segment, paragraphs));
}

DosResult CallbackDos::printString(u16 ds, u16 dx) {
  if (s_.dos_print != nullptr) {
    const CallbackScope scope(inCallback_);
    s_.dos_print(s_.user, ds, dx);
  }
  return {false, 0x0024, 0};  // AL = '$', as DOS hands back
}

void CallbackDisplay::call(u8 ah, u16 bx, u16 cx, u16 ds) {
  if (s_.display_bios != nullptr) {
    const CallbackScope scope(inCallback_);
    s_.display_bios(s_.user, ah, bx, cx, ds);
  }
}

void CallbackDisplay::outPort(u16 port, u8 value) {
  if (s_.port_out != nullptr) {
    const CallbackScope scope(inCallback_);
    s_.port_out(s_.user, port, value);
  }
}

// Stores the state before passing it on, so enabled() already gives the new value while the
// callback runs. The model takes precedence over the callback, and a repeated value is passed on
// again.
void TrackedInterrupts::set(bool on) {
  enabled_ = on;
  if (model_ != nullptr) {
    on ? model_->enable() : model_->disable();
  } else if (callbacks_ != nullptr && callbacks_->interrupt_flag != nullptr) {
    const CallbackScope scope(inCallback_);
    callbacks_->interrupt_flag(callbacks_->user, on ? 1 : 0);
  }
}

}  // namespace pc98drv::internal
