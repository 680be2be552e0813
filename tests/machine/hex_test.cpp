/*
 * Pins the exact text of the hex formatters: bare digits, a byte with its h suffix, and a
 * segment:offset pair.
 */
#include "machine/hex.h"

#include <gtest/gtest.h>

namespace pc98drv::internal {
namespace {

TEST(Hex, capital_digits_padded_to_the_width_and_never_cut) {
  const struct {
    u32 value;
    // Least width, not a limit: 0xABC at 2 stays ABC, 0 at 4 gives 0000, and width 0 adds no
    // padding.
    int digits;
    const char* text;
  } kCases[] = {
      {0, 1, "0"},           {0, 4, "0000"},        {0xF1, 2, "F1"}, {0xABC, 2, "ABC"},
      {0x12345, 5, "12345"}, {0x12345, 4, "12345"}, {0xA, 0, "A"},   {0xFFFFFFFF, 4, "FFFFFFFF"}};
  for (const auto& c : kCases) EXPECT_EQ(Hex(c.value, c.digits), c.text) << c.text;
  EXPECT_EQ(HexByte(0x0D), "0Dh");
  EXPECT_EQ(HexAddress(0x9FFF, 0x0008), "9FFF:0008");
}

}  // namespace
}  // namespace pc98drv::internal
