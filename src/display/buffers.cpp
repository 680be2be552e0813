#include "display/buffers.h"

#include <algorithm>

#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

constexpr u8 kStatusScaleTableFailed = 8;
// A probe for FF00h paragraphs cannot succeed below 1 MB; if a model lets it, the block is
// given back and the allocation reported as short of memory.
constexpr u16 kStatusProbeSucceeded = kDosErrorNoMemory;

}  // namespace

void AllocWorkBuffer(Driver& d, FarPtr segmentWord, FarPtr status, bool keepStatus) {
  if (d.limits.workBuffer.segment == 0) {
    const TopBlock block = AllocAtTop(d, kWorkBufferParagraphs);
    if (block.error != 0) {
      d.guest.store8(status, LowByte(block.error));
      return;
    }
    d.limits.workBuffer.segment = block.segment;
    d.limits.workBufferHigh.segment = block.segment;
  }
  d.guest.store16(segmentWord, d.limits.workBuffer.segment);
  if (!keepStatus) d.guest.store8(status, 0);
}

void FreeWorkBuffer(Driver& d) {
  if (d.limits.workBuffer.segment != 0) {
    d.platform.dos.free(d.limits.workBuffer.segment);
    d.limits.workBuffer.segment = 0;
    d.limits.workBufferHigh.segment = 0;
  }
}

bool OpenBuffersBody(Driver& d, FarPtr segmentWord, u16 maxScale, FarPtr status) {
  GraphicsState& s = d.state;
  if (s.scaleTableSeg == 0) {
    s.scaleBuilt = 0xFFFF;
    if (maxScale != 1) {
      const u16 n = ScaleTableParagraphs(maxScale);
      const TopBlock block = AllocAtTop(d, n);
      if (block.error != 0) {
        d.guest.store8(status, kStatusScaleTableFailed);
        return true;
      }
      s.scaleTableSeg = block.segment;
      d.scaleTableParagraphs = n;
      const u32 entries = std::min<u32>(8u * n, 32768u);
      for (u32 i = 0; i < entries; ++i) {
        d.guest.store16(block.segment, static_cast<u16>(2 * i), static_cast<u16>(i));
      }
    }
  }
  AllocWorkBuffer(d, segmentWord, status, false);
  SetNormalMode(d);
  return false;
}

u16 ScaleTableParagraphs(u16 maxScale) {
  const u32 p = u32{maxScale} * 640u;
  return static_cast<u16>(p >= 1 && p <= 0xFFFF ? (p >> 3) + 1 : (0x8000u >> 3) + 1);
}

TopBlock AllocAtTop(Driver& d, u16 n) {
  DosServices& dos = d.platform.dos;
  const DosResult probe = dos.allocate(kProbeParagraphs);
  if (!probe.carry) {
    dos.free(probe.ax);
    return {0, kStatusProbeSucceeded};
  }
  // Whatever the probe's error, its BX is the size to place the block by; on a damaged chain
  // that is 0, the spacer request fails in turn and its error is the one reported.
  const u16 largest = probe.bx;
  // 16-bit on purpose: when the largest block is too small the spacer size wraps and fails.
  const DosResult spacer = dos.allocate(static_cast<u16>(largest - 2 - n));
  if (spacer.carry) return {0, spacer.ax};
  const DosResult block = dos.allocate(n);
  dos.free(spacer.ax);
  if (block.carry) return {0, block.ax};
  return {block.ax, 0};
}

u16 OpenBuffers(Driver& d, FarPtr segmentWord, u16 maxScale, FarPtr status) {
  OpenBuffersBody(d, segmentWord, maxScale, status);
  return 0;
}

void ReleaseBuffers(Driver& d) {
  if (d.state.scaleTableSeg != 0) {
    d.platform.dos.free(d.state.scaleTableSeg);
    d.state.scaleTableSeg = 0;
    d.scaleTableParagraphs = 0;
  }
  d.state.scaleBuilt = 0xFFFF;
  FreeWorkBuffer(d);
}

FarPtr GetWorkBuffer(Driver& d) {
  return d.limits.workBuffer;
}

}  // namespace pc98drv::internal
