// Numbers in hexadecimal as every message, log and trace of the project writes them: capital
// digits, padded with zeros to a width.
#pragma once

#include <iterator>
#include <string>

#include "machine/word.h"

namespace pc98drv::internal {

// `value` in at least `digits` hexadecimal digits (at most 8 digits in all).
inline std::string Hex(u32 value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[8];
  int n = 0;
  do {
    text[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0 && n < 8);
  while (n < digits && n < 8) text[n++] = '0';
  return std::string(std::make_reverse_iterator(text + n), std::make_reverse_iterator(text));
}

inline std::string Hex4(u16 value) {
  return Hex(value, 4);
}

// A byte as messages name it: two digits and an h, "F1h".
inline std::string HexByte(u8 value) {
  return Hex(value, 2) + "h";
}

// A real-mode address, "SSSS:OOOO".
inline std::string HexAddress(u16 segment, u16 offset) {
  return Hex4(segment) + ":" + Hex4(offset);
}

}  // namespace pc98drv::internal
