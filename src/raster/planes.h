// The planes of a colour code. HardwareColorCode bit k selects plane k, and the writers visit
// the selected planes in the fast plane order (driver/video_memory.h). This is the one place that
// turns a code into its planes: at compile time for the writers instantiated per code, at run
// time for the rest.
#pragma once

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "driver/driver.h"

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

// The colour code a writer instantiated for kAnyCode takes from the driver at run time.
inline constexpr unsigned kAnyCode = 16;

// The writers' per-colour tables: entry c is the writer instantiated for colour code c, made by
// `pick(std::integral_constant<unsigned, c>{})`; CodeEntry gives the entry of a code. A fixed
// colour unrolls into straight-line stores, which makes the host build fast; the real-mode
// build, whose code must fit one 64 KiB segment, has one entry, instantiated for kAnyCode.
#if PC98DRV_REAL_MODE
template <class Pick>
constexpr auto MakeCodeTable(Pick pick) {
  return std::array{pick(std::integral_constant<unsigned, kAnyCode>{})};
}
constexpr unsigned CodeEntry(unsigned) {
  return 0;
}
#else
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
#endif

// Calls `f(k)` for each plane k that `Code` selects, in the fast plane order: k as a
// std::integral_constant for a compile-time code, as an int for kAnyCode (the driver's code).
template <unsigned Code, class F>
inline void ForEachPlane(const Driver& d, F&& f) {
  if constexpr (Code == kAnyCode) {
    const SelectedPlanes s = PlanesOf(d.color.hwColor & 15u);
    for (int i = 0; i < s.count; ++i) f(s.plane[i]);
  } else {
    static constexpr SelectedPlanes kSelected = PlanesOf(Code);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (f(std::integral_constant<int, kSelected.plane[I]>{}), ...);
    }
    (std::make_index_sequence<static_cast<std::size_t>(kSelected.count)>{});
  }
}

// The planes of `Code`, held in locals, so that a fixed colour unrolls into straight-line
// stores; for kAnyCode the driver's code, its planes counted at run time.
template <unsigned Code>
struct CodePlanes {
  static constexpr bool kFixed = Code != kAnyCode;
  static constexpr SelectedPlanes kSelected = PlanesOf(kFixed ? Code : 0);
  static constexpr int kMost = kFixed ? kSelected.count : 4;
  PlaneView base[kMost > 0 ? kMost : 1] = {};
  int count = kMost;  // of kAnyCode: the planes of the driver's code

  explicit CodePlanes(const Driver& d) {
    if constexpr (kFixed) {
      for (int i = 0; i < kMost; ++i) base[i] = d.video.plane(kSelected.plane[i]);
    } else {
      const SelectedPlanes s = PlanesOf(d.color.hwColor & 15u);
      count = s.count;
      for (int i = 0; i < count; ++i) base[i] = d.video.plane(s.plane[i]);
    }
  }
  int size() const {
    if constexpr (kFixed) {
      return kMost;
    } else {
      return count;
    }
  }

  // Combines `mask` (a byte, or a 16-bit word in memory order) into the same offset of every
  // selected plane. All reads come before any write: the planes lie 32 KB apart, and a read
  // behind a write to the same low address bits would wait for that write.
  template <class Op, class Word>
  void combine(int off, Word mask) const {
    using Wide = std::conditional_t<sizeof(Word) == 1, u8, std::uint64_t>;
    Word t[kMost > 0 ? kMost : 1];
    for (int i = 0; i < size(); ++i) t[i] = base[i].template read<Word>(off);
    for (int i = 0; i < size(); ++i) {
      base[i].template write<Word>(off, static_cast<Word>(Op::apply(Wide{t[i]}, Wide{mask})));
    }
  }

  // The same, one plane's read and write after the other: the fewest registers, for a walk that
  // carries many values of its own (the dashed walk's pattern position beside its pen).
  template <class Op>
  void combineInTurn(int off, u8 bits) const {
    for (int i = 0; i < size(); ++i)
      base[i].template write<u8>(off, Op::apply(base[i].template read<u8>(off), bits));
  }
};

// For a code known at run time: puts the planes it selects, in the fast plane order, into
// `planes` and calls `body` with their number as a compile-time constant (nothing for no plane).
template <class Body>
inline void WithSelectedPlanes(const Driver& d, unsigned code, PlaneView (&planes)[4],
                               Body&& body) {
  const SelectedPlanes s = PlanesOf(code & 15u);
  for (int i = 0; i < s.count; ++i) planes[i] = d.video.plane(s.plane[i]);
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
