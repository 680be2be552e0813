// A length-prefixed string as the text entries read it: in guest memory at a far address, or in
// the driver's TextCopyBuffer after a C-string copy. Byte 0 is the length, characters follow.
#pragma once

#include "driver/text_state.h"
#include "driver/video_memory.h"

namespace pc98drv::internal {

class TextString {
 public:
  // Offsets wrap inside the string's segment, as the caller's own 16-bit pointer would.
  TextString(const GuestMemory& memory, FarPtr address) : memory_(&memory), address_(address) {}
  explicit TextString(const TextCopyBuffer& buffer) : buffer_(&buffer) {}

  // Byte k of the string: 0 the length byte, 1.. the characters.
  u8 byte(u16 k) const {
    return buffer_ != nullptr ? (*buffer_)[k & 0xFF] : memory_->load8(address_, k);
  }
  u8 length() const { return byte(0); }
  u8 character(u16 i) const { return byte(static_cast<u16>(i + 1)); }

 private:
  const GuestMemory* memory_ = nullptr;
  FarPtr address_ = {};
  const TextCopyBuffer* buffer_ = nullptr;
};

}  // namespace pc98drv::internal
