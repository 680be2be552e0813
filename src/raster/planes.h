// The planes of a colour code. HardwareColorCode bit k selects plane k, and the writers visit
// the selected planes in the fast plane order (core/video_memory.h). This is the one place that
// turns a code into its planes: at compile time for the writers instantiated per code, at run
// time for the rest.
#pragma once

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/driver.h"

namespace pc98drv::internal {

// The planes `code` selects, in the fast plane order.
struct SelectedPlanes {
  std::array<int, 4> plane;  // plane indices (HardwareColorCode bits); the first `count` are used
  int count;
};
constexpr SelectedPlanes PlanesOf(unsigned code) {
  SelectedPlanes s{{}, 0};
  for (int k : kFastPlaneOrder) {
    if ((code >> k & 1) != 0) s.plane[s.count++] = k;
  }
  return s;
}
static_assert(PlanesOf(0x0F).count == 4 && PlanesOf(0x09).plane[0] == 0 &&
              PlanesOf(0x09).plane[1] == 3 && PlanesOf(0).count == 0);

// Calls `f(std::integral_constant<int, k>{})` for each plane k that the compile-time `Code`
// selects, in the fast plane order.
template <unsigned Code, class F>
inline void ForEachPlane(F&& f) {
  static constexpr SelectedPlanes kSelected = PlanesOf(Code);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::integral_constant<int, kSelected.plane[I]>{}), ...);
  }
  (std::make_index_sequence<static_cast<std::size_t>(kSelected.count)>{});
}

// The writers' per-colour tables: entry c is the writer instantiated for colour code c, made by
// `pick(std::integral_constant<unsigned, c>{})`; CodeEntry gives the entry of a code.
template <class Pick>
constexpr auto MakeCodeTable(Pick pick) {
  return [&]<std::size_t... C>(std::index_sequence<C...>) {
    return std::array{pick(std::integral_constant<unsigned, unsigned{C}>{})...};
  }
  (std::make_index_sequence<16>{});
}
constexpr unsigned CodeEntry(unsigned code) {
  return code & 15u;
}

// The bases of the planes of a compile-time `Code`, as plain pointers held in locals, so that a
// fixed colour unrolls into straight-line stores.
template <unsigned Code>
struct CodePlanes {
  static constexpr SelectedPlanes kSelected = PlanesOf(Code);
  static constexpr int kCount = kSelected.count;
  u8* base[kCount > 0 ? kCount : 1] = {};

  explicit CodePlanes(const Driver& d) {
    for (int i = 0; i < kCount; ++i) base[i] = d.video.plane(kSelected.plane[i]).base();
  }

  // Combines `mask` (a byte, or a 16-bit word in memory order) into the same offset of every
  // selected plane. All reads come before any write: the planes lie 32 KB apart, and a read
  // behind a write to the same low address bits would wait for that write.
  template <class Op, class Word>
  void combine(int off, Word mask) const {
    using Wide = std::conditional_t<sizeof(Word) == 1, u8, std::uint64_t>;
    Word t[kCount > 0 ? kCount : 1];
    for (int i = 0; i < kCount; ++i) std::memcpy(&t[i], base[i] + off, sizeof(Word));
    for (int i = 0; i < kCount; ++i) {
      const auto v = static_cast<Word>(Op::apply(Wide{t[i]}, Wide{mask}));
      std::memcpy(base[i] + off, &v, sizeof(Word));
    }
  }

  // The same, one plane's read and write after the other: the fewest registers, for a walk that
  // carries many values of its own (the dashed walk's pattern position beside its pen).
  template <class Op>
  void combineInTurn(int off, u8 bits) const {
    for (int i = 0; i < kCount; ++i) base[i][off] = Op::apply(base[i][off], bits);
  }
};

// For a code known at run time: puts the bases of its planes, in the fast plane order, into
// `bases` and calls `body` with their number as a compile-time constant (nothing for no plane).
template <class Body>
inline void WithSelectedPlanes(const Driver& d, unsigned code, u8* (&bases)[4], Body&& body) {
  const SelectedPlanes s = PlanesOf(code & 15u);
  for (int i = 0; i < s.count; ++i) bases[i] = d.video.plane(s.plane[i]).base();
  switch (s.count) {
    case 1:
      body(std::integral_constant<int, 1>{});
      break;
    case 2:
      body(std::integral_constant<int, 2>{});
      break;
    case 3:
      body(std::integral_constant<int, 3>{});
      break;
    case 4:
      body(std::integral_constant<int, 4>{});
      break;
    default:
      break;
  }
}

}  // namespace pc98drv::internal
