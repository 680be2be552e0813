// 16-bit machine words: explicit wrapping arithmetic and the conversions between the signed and
// unsigned views of one word. The driver's coordinates wrap modulo 65536, so every sum or
// difference of coordinates goes through these helpers instead of native int16_t arithmetic.
#pragma once

#include <cstdint>

namespace pc98drv::internal {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i16 = std::int16_t;
using i32 = std::int32_t;

constexpr i16 AsSigned(u16 v) {
  return static_cast<i16>(v);
}  // two's complement reinterpretation
constexpr u16 AsWord(i32 v) {
  return static_cast<u16>(static_cast<u32>(v));
}
constexpr i16 Wrap16(i32 v) {
  return AsSigned(AsWord(v));
}  // keep the low 16 bits, signed
constexpr i16 Add16(i16 a, i16 b) {
  return Wrap16(i32{a} + i32{b});
}
constexpr i16 Sub16(i16 a, i16 b) {
  return Wrap16(i32{a} - i32{b});
}
// The magnitude of a 32-bit value, written out: the real-mode build has no C library to give
// std::abs.
constexpr i32 Magnitude(i32 v) {
  return v < 0 ? -v : v;
}
// DIV's unsigned quotient of a word by a divisor of at least 1.
constexpr u16 Quotient16(i16 a, u32 divisor) {
  return static_cast<u16>(AsWord(a) / divisor);
}
// The low 16 bits of a product of two words.
constexpr u16 Product16(u16 a, u16 b) {
  return static_cast<u16>(u32{a} * u32{b});
}
constexpr u8 LowByte(u16 v) {
  return static_cast<u8>(v & 0xFF);
}

static_assert(Add16(32767, 1) == -32768);
static_assert(Sub16(-32768, 1) == 32767);
static_assert(Sub16(0, -32768) == -32768 && AsWord(-5) == 0xFFFB && Quotient16(-8, 2) == 32764);

}  // namespace pc98drv::internal
