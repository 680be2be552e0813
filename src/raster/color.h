// Colour selection: the colour index through the active colour map to the hardware code.
#pragma once

#include <array>

#include "driver/driver.h"

namespace pc98drv::internal {

// colorIndex -> HardwareColorCode. Indices 7 and 8 take codes 08h and 07h.
inline constexpr std::array<u8, 16> ColorCodeTable = {
    0x00, 0x01, 0x04, 0x05, 0x02, 0x03, 0x06, 0x08, 0x07, 0x09, 0x0C, 0x0D, 0x0A, 0x0B, 0x0E, 0x0F};
inline constexpr std::array<u8, 16> DefaultColorMap = {0, 1, 2,  3,  4,  5,  6,  7,
                                                       8, 9, 10, 11, 12, 13, 14, 15};

// color.cpp: the colour entries.
u8 GetColor(Driver& driver);
void SetColor(Driver& driver, u16 color);  // low byte counts

}  // namespace pc98drv::internal
