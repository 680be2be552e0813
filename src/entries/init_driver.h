// The load hand-shake.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// ParamBlock offsets.
inline constexpr u16 kParamDriverCode = 0;     // written: 13
inline constexpr u16 kParamEntryTableOff = 2;  // written: EntryTable offset
inline constexpr u16 kParamEntryTableSeg = 4;  // written: the code segment
inline constexpr u16 kParamCallerMagic = 6;    // read: kind of caller
inline constexpr u16 kParamColorCount = 8;     // written for A55Ah and A55Bh only
inline constexpr u16 kDriverCode = 13;
inline constexpr u16 kMagicQuiet = 0xA55A;  // no resize, no sign-on
inline constexpr u16 kMagicLoud = 0xA55B;

// Returns the resident size in paragraphs.
u16 InitDriver(Driver& driver, FarPtr paramBlock);

}  // namespace pc98drv::internal
