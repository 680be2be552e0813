// The text entries' record, beside the graphics state.
#pragma once

#include <array>

#include "machine/word.h"

namespace pc98drv::internal {

// CopyCString's target: byte 0 the length (0..255), bytes 1..255 the characters. Only the
// length and the copied characters are written; the bytes behind them keep older contents.
using TextCopyBuffer = std::array<u8, 256>;

struct TextState {
  TextCopyBuffer textCopyBuffer = {};  // the last NUL-terminated string, length-prefixed
};

}  // namespace pc98drv::internal
