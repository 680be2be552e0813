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
// The low 16 bits of a product of two words.
constexpr u16 Product16(u16 a, u16 b) {
  return static_cast<u16>(u32{a} * u32{b});
}
constexpr u8 LowByte(u16 v) {
  return static_cast<u8>(v & 0xFF);
}

static_assert(Add16(32767, 1) == -32768);
static_assert(Sub16(-32768, 1) == 32767);

// One 16-bit machine word as the 8086 holds it in a register: a bit pattern with an unsigned
// view `u()` and a signed view `s()`. Sums, differences and negation wrap modulo 65536 as ADD,
// SUB and NEG do, and `Quotient` is DIV's unsigned quotient. The comparisons compare the signed
// view (JL, JG), the driver's coordinates being signed; compare `u()` for JB and JA.
class Word16 {
 public:
  constexpr Word16() = default;
  constexpr Word16(i16 v) : bits_(static_cast<u16>(v)) {}  // a coordinate is a word
  static constexpr Word16 FromBits(u16 bits) {
    Word16 w;
    w.bits_ = bits;
    return w;
  }
  static constexpr Word16 Low(i32 v) { return FromBits(AsWord(v)); }  // the low 16 bits

  constexpr u16 u() const { return bits_; }
  constexpr i16 s() const { return AsSigned(bits_); }

  friend constexpr Word16 operator+(Word16 a, Word16 b) {
    return FromBits(static_cast<u16>(a.bits_ + b.bits_));
  }
  friend constexpr Word16 operator-(Word16 a, Word16 b) {
    return FromBits(static_cast<u16>(a.bits_ - b.bits_));
  }
  constexpr Word16 operator-() const { return FromBits(static_cast<u16>(0u - bits_)); }
  constexpr Word16& operator+=(Word16 b) { return *this = *this + b; }
  constexpr Word16& operator-=(Word16 b) { return *this = *this - b; }
  // The unsigned quotient by a divisor of at least 1.
  constexpr Word16 quotient(u32 divisor) const {
    return FromBits(static_cast<u16>(bits_ / divisor));
  }

  friend constexpr bool operator==(Word16 a, Word16 b) { return a.bits_ == b.bits_; }
  friend constexpr auto operator<=>(Word16 a, Word16 b) { return a.s() <=> b.s(); }

 private:
  u16 bits_ = 0;
};

static_assert((Word16(32767) + Word16(1)).s() == -32768 &&
              (Word16(-32768) - Word16(1)).s() == 32767);
static_assert((-Word16(-32768)).s() == -32768 && (-Word16(5)).u() == 0xFFFB);
static_assert(Word16(-1) < Word16(0) && Word16(-1).u() > Word16(0).u() &&
              Word16(-8).quotient(2).s() == 32764);

}  // namespace pc98drv::internal
