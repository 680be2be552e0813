#include "interact/band_dump.h"

#include <algorithm>

#include "interact/work_buffer_block.h"

namespace pc98drv::internal {

void DumpBand(Driver& d, i16 y, i16 rows, FarPtr descriptor) {
  // The descriptor tells the caller where the band is; without a buffer its segment is 0.
  const FarPtr band = d.limits.workBuffer;
  d.guest.store16(descriptor.segment, descriptor.offset, band.offset);
  d.guest.store16(descriptor.segment, static_cast<u16>(descriptor.offset + 2), band.segment);
  d.guest.store16(descriptor.segment, static_cast<u16>(descriptor.offset + 4), kBandBytesPerRow);

  WorkBufferView buffer(d);
  // Fewer than one row does nothing; more than fit the buffer are cut to the most that fit.
  if (!buffer.allocated() || rows < 1) return;
  const int count = std::min(rows, kBandMaxRows);
  const std::size_t bandBytes = std::size_t{kBandBytesPerRow} * count;
  // Band rows that lie on the screen are copied, the others are blank.
  const int first = std::clamp(-int{y}, 0, count);
  const int end = std::clamp(kScreenHeight - int{y}, first, count);
  const std::size_t start = first == end ? 0 : RowOffsetTable[y + first];
  const std::size_t from = std::size_t{kBandBytesPerRow} * first;
  const std::size_t n = std::size_t{kBandBytesPerRow} * (end - first);
  const PlaneView& a = d.video.plane(0);
  const PlaneView& b = d.video.plane(1);
  const PlaneView& c = d.video.plane(2);

  if (const FarBytes out = buffer.block(); out.present()) {
    // The driver clears the whole band before it combines the rows into it. Only where the
    // buffer lies over a plane (DOS granted it there) do the rows then read what the clear left;
    // elsewhere the rows that are copied need no clearing first.
    if (buffer.overPlanes(static_cast<u32>(bandBytes))) {
      FillBytes(out, 0, 0, bandBytes);
    } else {
      FillBytes(out, 0, 0, from);
      FillBytes(out, from + n, 0, bandBytes - from - n);
    }
    // Whole bytes, one after the other; the fourth plane does not count.
    const FarBytes to = out.at(int(from));
    const FarBytes pa = a.at(int(start)), pb = b.at(int(start)), pc = c.at(int(start));
    for (int i = 0; i < int(n); ++i)
      to.write<u8>(i, static_cast<u8>(pa.read<u8>(i) | pb.read<u8>(i) | pc.read<u8>(i)));
    return;
  }
  // A buffer across the edge of a video window or past the end of the 1 MiB: byte by byte
  // through the guest address map.
  for (std::size_t i = 0; i < bandBytes; ++i) buffer.store8(static_cast<u16>(i), 0);
  for (std::size_t i = 0; i < n; ++i) {
    const u16 at = static_cast<u16>(start + i);
    buffer.store8(static_cast<u16>(from + i),
                  static_cast<u8>(a.load(at) | b.load(at) | c.load(at)));
  }
}

}  // namespace pc98drv::internal
