// The span rule shared by rectangle rows and horizontal lines: the left mask, whole bytes of FFh,
// then the right mask, written on the screen as masked 64-bit words.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "driver/driver.h"
#include "driver/video_memory.h"
#include "machine/contract.h"

namespace pc98drv::internal {

using u64 = std::uint64_t;

// The word masks below are built in memory order for a little-endian host: the first byte of a
// word in memory is its least significant.
static_assert(std::endian::native == std::endian::little,
              "the plane word masks assume a little-endian host");

// Hides `v` from the optimiser, which can then neither fold it as a constant nor combine it with
// its neighbours, so the loop around it is compiled as written. Used only where the compiler's
// own rewriting of a writer's loop was measured slower than the loop.
template <class T>
inline void OptimiserBarrier(T& v) {
  asm("" : "+r"(v));
}

// Spans on the screen as 64-bit words. A row of 80 bytes is ten words, word k holding pixels
// 64k..64k+63; a word is read, combined under its mask and written back whole, the bytes outside
// the mask combined with 0, which changes nothing in any mode. A word never leaves its row, so
// a span on the screen touches only its own row's bytes.
// Pixels a..b (0 <= a <= b <= 63) of a word, in memory order: bit 7 of the word's first byte is
// its leftmost pixel, so the mask is formed most significant bit first and byte-swapped.
constexpr u64 WordMask(int a, int b) {
  return __builtin_bswap64((~u64{0} >> a) & (~u64{0} << (63 - b)));
}
static_assert(WordMask(0, 7) == 0xFF && WordMask(3, 5) == 0x1C && WordMask(6, 17) == 0xC0FF03);

// Pixels x1..x2 of a row on the screen (0 <= x1 <= x2 <= 639) as words: the first word's byte
// offset in the row, its mask, the whole words after it and the last word's mask.
struct WordSpan {
  int first;        // byte offset of the first word: 8 (x1 / 64)
  int whole;        // whole words between the first and the last; -1 when one word holds all
  u64 left, right;  // masks of the first and the last word (one word: `left` alone)
  WordSpan(int x1, int x2)
      : first((x1 >> 6) * 8),
        whole((x2 >> 6) - (x1 >> 6) - 1),
        left(whole < 0 ? WordMask(x1 & 63, x2 & 63) : WordMask(x1 & 63, 63)),
        right(WordMask(0, x2 & 63)) {
    PC98DRV_ASSERT(0 <= x1 && x1 <= x2 && x2 < kScreenWidth);
  }

  // Writes the span in the row at byte offset `row` of N planes whose bases are `planes`;
  // `apply(word, mask)` returns the new word. The whole words' mask is hidden from the
  // optimiser: an OR of all ones otherwise becomes a library call per row.
  template <int N, class Apply>
  void write(const PlaneView* planes, int row, Apply apply) const {
    int off = row + first;
    Words<N>(planes, off, left, apply);
    if (whole < 0) return;
    u64 full = ~u64{0};
    OptimiserBarrier(full);
    for (int k = 0; k < whole; ++k) {
      off += 8;
      Words<N>(planes, off, full, apply);
    }
    Words<N>(planes, off + 8, right, apply);
  }

  // One word at `off` in each plane. Every plane's word is read before any is written: the
  // planes lie 32 KB apart, and a read that follows a write to the same low address bits waits
  // for that write, the processor not telling the two apart early.
  template <int N, class Apply>
  static void Words(const PlaneView* planes, int off, u64 mask, Apply apply) {
    u64 v[N];
    for (int i = 0; i < N; ++i) v[i] = planes[i].read<u64>(off);
    for (int i = 0; i < N; ++i) planes[i].write<u64>(off, apply(v[i], mask));
  }
};

}  // namespace pc98drv::internal
