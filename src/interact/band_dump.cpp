#include "interact/band_dump.h"

#include <algorithm>
#include <cstring>

#include "interact/work_buffer_block.h"

namespace pc98drv::internal {

void DumpBand(Driver& d, i16 y, i16 rows, FarPtr descriptor) {
  // The descriptor tells the host where the band is; without a buffer its segment is 0.
  const FarPtr band = d.limits.workBuffer;
  d.guest.store16(descriptor.segment, descriptor.offset, band.offset);
  d.guest.store16(descriptor.segment, static_cast<u16>(descriptor.offset + 2), band.segment);
  d.guest.store16(descriptor.segment, static_cast<u16>(descriptor.offset + 4), kBandBytesPerRow);

  u8* out = WorkBufferBlock(d);
  // Fewer than one row does nothing; more than fit the buffer are cut to the most that fit.
  if (out == nullptr || rows < 1) return;
  const int count = std::min(rows, kBandMaxRows);
  // Band rows that lie on the screen are copied, the others are blank.
  const int first = std::clamp(-int{y}, 0, count);
  const int end = std::clamp(kScreenHeight - int{y}, first, count);
  std::memset(out, 0, std::size_t{kBandBytesPerRow} * first);
  std::memset(out + std::size_t{kBandBytesPerRow} * end, 0,
              std::size_t{kBandBytesPerRow} * (count - end));
  if (first == end) return;

  const std::size_t start = RowOffsetTable[y + first];
  const std::size_t n = std::size_t{kBandBytesPerRow} * (end - first);
  const u8* a = d.video.plane(0).base() + start;
  const u8* b = d.video.plane(1).base() + start;
  const u8* c = d.video.plane(2).base() + start;
  u8* to = out + std::size_t{kBandBytesPerRow} * first;
  // Whole bytes; the fourth plane does not count.
  for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<u8>(a[i] | b[i] | c[i]);
}

}  // namespace pc98drv::internal
