// Driver-wide state of the text entries.
#pragma once

#include <array>

#include "machine/word.h"

namespace pc98drv {

struct TextState {
  std::array<u8, 256> textCopyBuffer = {};  // CopyCString's length byte and up to 255 characters
};

}  // namespace pc98drv
