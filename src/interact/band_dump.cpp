#include "interact/band_dump.h"

#include <algorithm>

#include "interact/work_buffer_block.h"

namespace pc98drv::internal {

void DumpBand(Driver& d, i16 y, i16 rows, FarPtr descriptor) {
  // The descriptor tells the host where the band is; without a buffer its segment is 0.
  const FarPtr band = d.limits.workBuffer;
  d.guest.store16(descriptor.segment, descriptor.offset, band.offset);
  d.guest.store16(descriptor.segment, static_cast<u16>(descriptor.offset + 2), band.segment);
  d.guest.store16(descriptor.segment, static_cast<u16>(descriptor.offset + 4), kBandBytesPerRow);

  const FarBytes out = WorkBufferBlock(d);
  // Fewer than one row does nothing; more than fit the buffer are cut to the most that fit.
  if (!out.present() || rows < 1) return;
  const int count = std::min(rows, kBandMaxRows);
  // Band rows that lie on the screen are copied, the others are blank.
  const int first = std::clamp(-int{y}, 0, count);
  const int end = std::clamp(kScreenHeight - int{y}, first, count);
  for (int i = 0; i < kBandBytesPerRow * first; ++i) out.write<u8>(i, 0);
  for (int i = kBandBytesPerRow * end; i < kBandBytesPerRow * count; ++i) out.write<u8>(i, 0);
  if (first == end) return;

  const int start = RowOffsetTable[y + first];
  const int n = kBandBytesPerRow * (end - first);
  const PlaneView a = d.video.plane(0), b = d.video.plane(1), c = d.video.plane(2);
  const int to = kBandBytesPerRow * first;
  // Whole bytes; the fourth plane does not count.
  for (int i = 0; i < n; ++i) {
    out.write<u8>(to + i, static_cast<u8>(a.read<u8>(start + i) | b.read<u8>(start + i) |
                                          c.read<u8>(start + i)));
  }
}

}  // namespace pc98drv::internal
