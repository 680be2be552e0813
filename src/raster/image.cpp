#include "raster/image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "display/scale.h"
#include "display/work_buffer.h"
#include "raster/write_mode.h"

namespace pc98drv {
namespace {

// up(v): the ceiling of v / scale, through the table, for the rows and pixels cut by the clip.
i16 Up(const Driver& d, i16 v) {
  const u16 s = d.state.scale;
  if (s == 1) return v;
  return AsSigned(ScaleEntry(d, AsWord(i32{v} + i32{s} - 1)));
}

// q(v): v / scale truncated toward zero, for the image's unclipped corner.
i16 Quotient(const Driver& d, i16 v) {
  if (d.state.scale == 1) return v;
  if (v >= 0) return AsSigned(ScaleEntry(d, static_cast<u16>(v)));
  return Sub16(0, AsSigned(ScaleEntry(d, AsWord(-i32{v}))));
}

// The low 16 bits of a product of two words.
u16 Product16(u16 a, u16 b) {
  return static_cast<u16>(u32{a} * u32{b});
}

// Rows an image at work buffer offset `base` may have, counted from row 0 with `stride` bytes
// each, without reading past the buffer's end. Only a host that passes rows or bytes that do not
// fit its orientation reaches the limit.
i32 RowsInsideWorkBuffer(u16 base, i16 stride) {
  if (stride <= 0) return 0;
  return (i32{kWorkBufferBytes} - base) / stride;
}

// A host row of `n` bytes at seg:off as one run of memory, or nullptr when it wraps its 64 KB
// segment or the 1 MiB and must be read byte by byte.
const u8* SourceRun(Memory& m, u16 seg, u16 off, int n) {
  if (u32{off} + u32(n) > 0x10000 || (u32{seg} << 4) + off + u32(n) > kMemorySize) return nullptr;
  return m.window(seg, u32{off} + u32(n)).data() + off;
}

// Copies a host row into `out` with the 16-bit offset wrap of the image's addressing.
const u8* ReadSourceRow(Memory& m, u16 seg, u16 off, int n, u8* out) {
  if (const u8* run = SourceRun(m, seg, off, n)) {
    std::memcpy(out, run, static_cast<std::size_t>(n));
  } else {
    for (int j = 0; j < n; ++j) out[j] = m.load8(seg, static_cast<u16>(off + j));
  }
  return out;
}

// One row of screen bytes combined with as many source bytes.
template <class Op>
inline void CombineRun(u8* to, const u8* from, int n) {
  for (int j = 0; j < n; ++j) to[j] = Op::apply(to[j], from[j]);
}

// The same for a source that no plane write can change: the compiler may then move whole vectors.
template <class Op>
inline void CombineDisjointRun(u8* __restrict to, const u8* __restrict from, int n) {
  for (int j = 0; j < n; ++j) to[j] = Op::apply(to[j], from[j]);
}

// True when the `n` bytes at seg:off (a run that does not wrap) lie outside every plane window.
bool OutsidePlanes(u16 seg, u16 off, u32 n) {
  const u32 start = (u32{seg} << 4) + off;
  for (u16 plane : kPlaneSegments) {
    const u32 base = u32{plane} << 4;
    if (start < base + kPlaneWindow && base < start + n) return false;
  }
  return true;
}

}  // namespace

bool OrientImage(Driver& d, FarPtr& image, i16 lastColumn, i16 lastRow, u16 orientation) {
  WorkBufferView wb(d);
  if (!wb.allocated()) return false;
  const u32 lc = static_cast<u16>(lastColumn);
  const u32 lr = static_cast<u16>(lastRow);
  const u32 product = (lc + 9) * (lr + 9);
  if (product > kOrientLimit) return false;

  u8 o = LowByte(orientation);
  const u16 bs = static_cast<u16>((lc >> 3) + 1);  // source bytes per row
  const u16 bd = static_cast<u16>((lr >> 3) + 1);  // bytes per row of a quarter turn
  const Memory& memory = d.memory;
  const FarPtr host = image;
  bool fromMirror = false;

  if (o & 4) {
    // The mirror runs first, into the buffer's upper half; any turn then reads that copy.
    for (u32 r = 0; r <= lr; ++r) {
      const u16 from = static_cast<u16>((lr - r) * bs);
      const u16 to = static_cast<u16>(kImageMirrorOffset + r * bs);
      for (u16 j = 0; j < bs; ++j)
        wb.store8(static_cast<u16>(to + j), memory.load8(host, static_cast<u16>(from + j)));
    }
    o = static_cast<u8>((o ^ 2) & 3);
    if (o == 0) {
      image = d.limits.workBufferHigh;
      image.segment = wb.segment();
      return true;
    }
    fromMirror = true;
  }
  auto source = [&](u16 off) {
    return fromMirror ? wb.load8(static_cast<u16>(kImageMirrorOffset + off))
                      : memory.load8(host, off);
  };

  const u16 p = static_cast<u16>(product);
  const u16 words = static_cast<u16>(((((p >> 3) + 1) >> 1) + 1));
  for (u16 i = 0; i < words; ++i) wb.store16(static_cast<u16>(kImageTurnOffset + 2 * i), 0);

  for (u32 r = 0; r <= lr; ++r) {
    for (u32 c = 0; c <= lc; ++c) {
      const u8 b = source(static_cast<u16>(r * bs + (c >> 3)));
      if ((b & (0x80 >> (c & 7))) == 0) continue;
      u32 row, column, stride;
      if (o == 1) {
        row = lc - c, column = r, stride = bd;
      } else if (o == 3) {
        row = c, column = lr - r, stride = bd;
      } else {
        row = lr - r, column = lc - c, stride = bs;
      }
      const u16 at = static_cast<u16>(kImageTurnOffset + row * stride + (column >> 3));
      wb.store8(at, static_cast<u8>(wb.load8(at) | (0x80 >> (column & 7))));
    }
  }
  image = d.limits.workBuffer;
  image.segment = wb.segment();
  return true;
}

void PutImageRel(Driver& d, FarPtr image, i16 rows, i16 bytesPerRow, i16 dx, i16 dy, i16 lastColumn,
                 i16 lastRow, u16 orientation) {
  GraphicsState& s = d.state;
  s.curX = Add16(s.curX, dx);
  s.curY = Add16(s.curY, dy);
  const i16 x = s.curX;
  const i16 y = s.curY;

  // The host extent: the image is drawn one pixel per screen pixel, so it covers scale times as
  // many host units.
  const i16 w = AsSigned(Product16(Product16(static_cast<u16>(bytesPerRow), 8), s.scale));
  const i16 h = AsSigned(Product16(static_cast<u16>(rows), s.scale));
  if (x > s.clipXMax || y > s.clipYMax || Add16(x, w) < s.clipXMin || Add16(y, h) < s.clipYMin) {
    return;
  }
  auto cut = [&](i16 beyond) { return beyond > 0 ? Up(d, beyond) : i16{0}; };
  const i16 bottom = cut(Sub16(Sub16(Add16(y, h), 1), s.clipYMax));
  const i16 top = cut(Sub16(s.clipYMin, y));
  const i16 right = cut(Sub16(Sub16(Add16(x, w), 1), s.clipXMax));
  const i16 left = cut(Sub16(s.clipXMin, x));
  const i16 sx = Add16(s.originX, Quotient(d, Sub16(x, s.clipXMin)));
  const i16 sy = Add16(Add16(s.originY, Quotient(d, Sub16(y, s.clipYMin))), top);
  const bool oriented = LowByte(orientation) != 0;

  if (left == 0 && right == 0) {
    i32 n = i32{rows} - top - bottom;
    if (n <= 0) return;
    if (oriented) {
      if (!OrientImage(d, image, lastColumn, lastRow, orientation)) return;
      n = std::min(n, RowsInsideWorkBuffer(image.offset, bytesPerRow) - top);
      if (n <= 0) return;
    }
    image.offset = static_cast<u16>(
        image.offset + Product16(static_cast<u16>(top), static_cast<u16>(bytesPerRow)));
    WriteImageRows(d, image, static_cast<i16>(n), bytesPerRow, sx, sy);
    return;
  }

  // A horizontal cut removes whole image bytes: no edge masks, one row per call.
  const u16 leftBytes = static_cast<u16>(static_cast<u16>(left + 7) >> 3);
  const u16 rightBytes = static_cast<u16>(static_cast<u16>(right + 7) >> 3);
  const i16 n = Wrap16(i32{bytesPerRow} - leftBytes - rightBytes);
  if (n <= 0) return;
  i32 count = i32{rows} - bottom;
  if (count <= 0) return;
  count -= top;
  if (count <= 0) return;
  if (oriented) {
    if (!OrientImage(d, image, lastColumn, lastRow, orientation)) return;
    count = std::min(count, RowsInsideWorkBuffer(image.offset, bytesPerRow) - top);
    if (count <= 0) return;
  }
  const i16 rowX = Add16(sx, Wrap16(8 * i32{leftBytes}));
  for (i32 k = 0; k < count; ++k) {
    const u16 row = static_cast<u16>(top + k);
    const FarPtr from{
        static_cast<u16>(image.offset + leftBytes + Product16(row, static_cast<u16>(bytesPerRow))),
        image.segment};
    WriteImageRows(d, from, 1, n, rowX, Wrap16(i32{sy} + k));
  }
}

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
    // An image that lies in one piece of memory is walked by pointers; one that wraps its
    // segment is read row by row with the offset wrap.
    const u32 span = u32(endRow) * u32(static_cast<u16>(bytes));
    const u8* block =
        span <= 0x10000 ? SourceRun(d.memory, source.segment, source.offset, int(span)) : nullptr;
    // A source inside video memory (never a host's image, but not excluded) changes as the
    // planes are written and is read as it then is.
    const bool disjoint = block != nullptr && OutsidePlanes(source.segment, source.offset, span);
    std::array<u8, kPitch> copy;
    for (int k : kFastPlaneOrder) {
      if ((code >> k & 1) == 0) continue;
      u8* to = d.video.plane(k).base() + rowStart(firstRow);
      if (block != nullptr) {
        const u8* run = block + std::size_t(firstRow) * std::size_t(bytes) + first;
        if (disjoint) {
          for (int r = firstRow; r < endRow; ++r, to += kPitch, run += bytes)
            CombineDisjointRun<Op>(to, run, length);
        } else {
          for (int r = firstRow; r < endRow; ++r, to += kPitch, run += bytes)
            CombineRun<Op>(to, run, length);
        }
        continue;
      }
      for (int r = firstRow; r < endRow; ++r, to += kPitch) {
        const u16 from = static_cast<u16>(rowSource(r) + first);
        CombineRun<Op>(to, ReadSourceRow(d.memory, source.segment, from, length, copy.data()),
                       length);
      }
    }
    return;
  }

  // Unaligned: each source byte is read and shifted once; the shifted row then goes to every
  // selected plane in the order E000h, A800h, B000h, B800h. A row touches one screen byte more
  // than it has: screen byte j takes the low bits of source byte j - 1 and the high bits of j.
  std::array<u8*, 4> planes;
  int count = 0;
  for (int k : {3, 0, 1, 2}) {
    if (code >> k & 1) planes[count++] = d.video.plane(k).base();
  }
  const int back = 8 - shift;
  // in[t] is source byte first - 1 + t; the bytes before the row's start and past its end are 0.
  std::array<u8, kPitch + 1> in;
  std::array<u8, kPitch> shifted;
  const int lo = std::max(first - 1, 0);
  const int hi = std::min(end - 1, int{bytes} - 1);  // last source byte read
  const int lead = lo - (first - 1);  // 1 when the first screen byte is the row's first
  const u32 span = u32(endRow) * u32(static_cast<u16>(bytes));
  const u8* block =
      span <= 0x10000 ? SourceRun(d.memory, source.segment, source.offset, int(span)) : nullptr;
  const std::size_t read = std::size_t(hi - lo + 1);
  for (int r = firstRow; r < endRow; ++r) {
    in[0] = 0;                    // the byte before the row, unless read below
    in[std::size_t(length)] = 0;  // the byte past the row, unless read below
    if (block != nullptr) {
      std::memcpy(in.data() + lead, block + std::size_t(r) * std::size_t(bytes) + lo, read);
    } else {
      ReadSourceRow(d.memory, source.segment, static_cast<u16>(rowSource(r) + lo), int(read),
                    in.data() + lead);
    }
    for (int t = 0; t < length; ++t)
      shifted[t] = static_cast<u8>((in[t] << back) | (in[t + 1] >> shift));
    const int at = rowStart(r);
    for (int i = 0; i < count; ++i) CombineRun<Op>(planes[i] + at, shifted.data(), length);
  }
}

template void WriteImageRowsWith<OrOp>(Driver&, FarPtr, i16, i16, i16, i16);
template void WriteImageRowsWith<XorOp>(Driver&, FarPtr, i16, i16, i16, i16);

}  // namespace pc98drv
