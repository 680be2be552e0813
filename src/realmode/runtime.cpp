// What the freestanding real-mode build needs and no library gives it: the memory routines the
// compiler calls for copies and clears, and 64-bit division (libgcc's is 32-bit code for another
// mode). Plain loops: the driver's large copies and fills are its own writers'.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  while (n-- != 0) *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d < s) {
    while (n-- != 0) *d++ = *s++;
  } else {
    while (n-- != 0) d[n] = s[n];
  }
  return to;
}

void* memset(void* to, int value, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  while (n-- != 0) *d++ = static_cast<unsigned char>(value);
  return to;
}

int memcmp(const void* a, const void* b, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  for (; n != 0; --n, ++p, ++q) {
    if (*p != *q) return *p < *q ? -1 : 1;
  }
  return 0;
}

std::size_t strlen(const char* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Unsigned 64-bit division by shift and subtract; the remainder through `rest` when asked.
std::uint64_t pc98drv_rm_udivmod(std::uint64_t n, std::uint64_t d, std::uint64_t* rest) {
  std::uint64_t q = 0, r = 0;
  if (d != 0) {
    for (int bit = 63; bit >= 0; --bit) {
      r = r << 1 | (n >> bit & 1);
      if (r >= d) {
        r -= d;
        q |= std::uint64_t{1} << bit;
      }
    }
  }
  if (rest != nullptr) *rest = r;
  return q;
}

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) {
  return pc98drv_rm_udivmod(n, d, nullptr);
}

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
  std::uint64_t r;
  pc98drv_rm_udivmod(n, d, &r);
  return r;
}

// Signed: the quotient truncated toward zero, the remainder with the dividend's sign.
std::int64_t __divdi3(std::int64_t n, std::int64_t d) {
  const bool negative = (n < 0) != (d < 0);
  const std::uint64_t un =
      n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const std::uint64_t ud =
      d < 0 ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);
  const std::uint64_t q = pc98drv_rm_udivmod(un, ud, nullptr);
  return static_cast<std::int64_t>(negative ? 0 - q : q);
}

std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
  const std::uint64_t un =
      n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const std::uint64_t ud =
      d < 0 ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);
  std::uint64_t r;
  pc98drv_rm_udivmod(un, ud, &r);
  return static_cast<std::int64_t>(n < 0 ? 0 - r : r);
}

}  // extern "C"
