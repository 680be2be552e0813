#include "raster/image_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

// One row of screen bytes from plane offset `at` combined with as many source bytes, which no
// plane write can change (the source is the driver's own row, or a run apart from the planes):
// the compiler may then move whole vectors.
template <class Op>
inline void CombineRun(const PlaneView& plane, int at, const u8* from, int n) {
  plane.at(at).combineApart(from, n, [](u8 d, u8 s) { return Op::apply(d, s); });
}

// The image's first `span` bytes as one run of host bytes that no plane write can change, or
// nullptr. An image that wraps its segment, crosses the edge of a video window or lies in a
// plane (never a caller's image, but not excluded) is read a byte at a time instead, each byte
// at the moment the routine takes it, so that what the planes already received shows.
const u8* DisjointSource(const Driver& d, FarPtr source, u32 span) {
  if (span > 0x10000) return nullptr;
  return d.guest.runApartFromPlanes(source.segment, source.offset, span);
}

}  // namespace

template <class Op>
void WriteImageRowsWith(Driver& d, FarPtr source, i16 rows, i16 bytes, i16 x, i16 y) {
  const u8 code = d.color.hwColor & 15;
  if (rows <= 0 || bytes <= 0 || code == 0) return;
  const int shift = x & 7;
  // What stays on the screen: rows 0..399 and, in each, the bytes of columns 0..79. Within the
  // caller's guarantee that is everything. The plane bytes written below are so known to lie in
  // the displayed rows, and each row is written through the plane's base as one run.
  const int column = int{x} >> 3;
  const int touched = int{bytes} + (shift != 0 ? 1 : 0);
  const int firstRow = std::max(0, -int{y});
  const int endRow = std::min(int{rows}, kScreenHeight - int{y});
  const int first = std::max(0, -column);
  const int end = std::min(touched, int{kPitch} - column);
  if (firstRow >= endRow || first >= end) return;
  const int length = end - first;
  auto rowSource = [&](int r) {
    return static_cast<u16>(source.offset +
                            Product16(static_cast<u16>(r), static_cast<u16>(bytes)));
  };
  auto rowStart = [&](int r) { return RowOffsetTable[y + r] + column + first; };

  if (shift == 0) {
    // Byte-aligned: each selected plane takes the source bytes as they are, row after row, in the
    // order B800h, B000h, A800h, E000h.
    // An image apart from the planes is walked by pointers; any other is read through the
    // guest map, byte after byte as the rows are combined.
    const u32 span = u32(endRow) * u32(static_cast<u16>(bytes));
    const u8* block = DisjointSource(d, source, span);
    for (int k : kFastPlaneOrder) {
      if ((code >> k & 1) == 0) continue;
      FarBytes to = d.video.plane(k).at(rowStart(firstRow));
      if (block != nullptr) {
        const u8* run = block + std::size_t(firstRow) * std::size_t(bytes) + first;
        for (int r = firstRow; r < endRow; ++r, to = to.at(kPitch), run += bytes)
          to.combineApart(run, length, [](u8 p, u8 i) { return Op::apply(p, i); });
        continue;
      }
      for (int r = firstRow; r < endRow; ++r, to = to.at(kPitch)) {
        const u16 from = static_cast<u16>(rowSource(r) + first);
        for (int j = 0; j < length; ++j) {
          const u8 b = d.guest.load8(source.segment, static_cast<u16>(from + j));
          to.write<u8>(j, Op::apply(to.read<u8>(j), b));
        }
      }
    }
    return;
  }

  // Unaligned: each source byte is read and shifted once; the shifted row then goes to every
  // selected plane in the order E000h, A800h, B000h, B800h. A row touches one screen byte more
  // than it has: screen byte j takes the low bits of source byte j - 1 and the high bits of j.
  std::array<PlaneView, 4> planes;
  int count = 0;
  for (int k : kShiftedPlaneOrder) {
    if (code >> k & 1) planes[count++] = d.video.plane(k);
  }
  const int back = 8 - shift;
  // in[t] is source byte first - 1 + t; the bytes before the row's start and past its end are 0.
  std::array<u8, kPitch + 1> in;
  std::array<u8, kPitch> shifted;
  const int lo = std::max(first - 1, 0);
  const int hi = std::min(end - 1, int{bytes} - 1);  // last source byte read
  const int lead = lo - (first - 1);  // 1 when the first screen byte is the row's first
  const u32 span = u32(endRow) * u32(static_cast<u16>(bytes));
  const u8* block = DisjointSource(d, source, span);
  if (block == nullptr) {
    // Source byte j is read after screen byte j - 1 went to every plane, as the routine reads.
    for (int r = firstRow; r < endRow; ++r) {
      const int at = rowStart(r) - first;  // screen byte 0 of the row
      const u16 from = rowSource(r);
      u8 carry = 0;
      for (int j = 0; j <= int{bytes}; ++j) {
        const u8 b = j < bytes ? d.guest.load8(source.segment, static_cast<u16>(from + j)) : 0;
        if (j >= first && j < end) {
          const u8 v = static_cast<u8>((carry << back) | (b >> shift));
          for (int i = 0; i < count; ++i)
            planes[i].write<u8>(at + j, Op::apply(planes[i].read<u8>(at + j), v));
        }
        carry = b;
      }
    }
    return;
  }
  const std::size_t read = std::size_t(hi - lo + 1);
  for (int r = firstRow; r < endRow; ++r) {
    in[0] = 0;                    // the byte before the row, unless read below
    in[std::size_t(length)] = 0;  // the byte past the row, unless read below
    std::memcpy(in.data() + lead, block + std::size_t(r) * std::size_t(bytes) + lo, read);
    for (int t = 0; t < length; ++t)
      shifted[t] = static_cast<u8>((in[t] << back) | (in[t + 1] >> shift));
    const int at = rowStart(r);
    for (int i = 0; i < count; ++i) CombineRun<Op>(planes[i], at, shifted.data(), length);
  }
}

template void WriteImageRowsWith<OrOp>(Driver&, FarPtr, i16, i16, i16, i16);
template void WriteImageRowsWith<XorOp>(Driver&, FarPtr, i16, i16, i16, i16);

}  // namespace pc98drv::internal
