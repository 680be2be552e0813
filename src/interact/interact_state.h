// Driver-wide state of the cursor, screen save and band dump beyond the GraphicsState fields.
#pragma once

#include <array>

#include "machine/word.h"

namespace pc98drv {

struct InteractState {
  std::array<u8, 256> cursorSaveArea = {};  // screen bytes under the arrow cursor
};

}  // namespace pc98drv
