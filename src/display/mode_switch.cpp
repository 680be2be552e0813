#include "display/mode_switch.h"

#include <algorithm>

#include "frame/image_head.h"
#include "raster/color.h"

namespace pc98drv {
namespace {

constexpr u8 kStatusScaleTableFailed = 8;
// A probe for FF00h paragraphs cannot succeed below 1 MB; if a model lets it, the block is
// given back and the allocation reported as short of memory.
constexpr u16 kStatusProbeSucceeded = kDosErrorNoMemory;

void CallBios(Driver& d, u8 ah, u16 bx = 0, u16 cx = 0) {
  d.machine.bios.call(ah, bx, cx, d.dataSegment);
}

void FillWords(Memory& m, u16 segment, u16 words, u16 value) {
  for (u32 i = 0; i < words; ++i) m.store16(segment, static_cast<u16>(2 * i), value);
}

// Writes the segment word and the status, or the DOS error when the buffer cannot be had. A status
// of 8 stored for a failed scale table earlier in the same call stays.
void AllocWorkBuffer(Driver& d, FarPtr segmentWord, FarPtr status, bool keepStatus) {
  if (d.limits.workBuffer.segment == 0) {
    const TopBlock block = AllocAtTop(d, kWorkBufferParagraphs);
    if (block.error != 0) {
      d.memory.store8(status, LowByte(block.error));
      return;
    }
    d.limits.workBuffer.segment = block.segment;
    d.limits.workBufferHigh.segment = block.segment;
  }
  d.memory.store16(segmentWord, d.limits.workBuffer.segment);
  if (!keepStatus) d.memory.store8(status, 0);
}

void FreeWorkBuffer(Driver& d) {
  if (d.limits.workBuffer.segment != 0) {
    d.machine.dos.free(d.limits.workBuffer.segment);
    d.limits.workBuffer.segment = 0;
    d.limits.workBufferHigh.segment = 0;
  }
}

// OpenBuffers' body; reports whether the scale table failed, so OpenGraphics keeps its 8.
bool OpenBuffersBody(Driver& d, FarPtr segmentWord, u16 maxScale, FarPtr status) {
  GraphicsState& s = d.state;
  if (s.scaleTableSeg == 0) {
    s.scaleBuilt = 0xFFFF;
    if (maxScale != 1) {
      const u16 n = ScaleTableParagraphs(maxScale);
      const TopBlock block = AllocAtTop(d, n);
      if (block.error != 0) {
        d.memory.store8(status, kStatusScaleTableFailed);
        return true;
      }
      s.scaleTableSeg = block.segment;
      d.scaleTableParagraphs = n;
      const u32 entries = std::min<u32>(8u * n, 32768u);
      for (u32 i = 0; i < entries; ++i) {
        d.memory.store16(block.segment, static_cast<u16>(2 * i), static_cast<u16>(i));
      }
    }
  }
  AllocWorkBuffer(d, segmentWord, status, false);
  SetNormalMode(d);
  return false;
}

}  // namespace

u16 ScaleTableParagraphs(u16 maxScale) {
  const u32 p = u32{maxScale} * 640u;
  return static_cast<u16>(p >= 1 && p <= 0xFFFF ? (p >> 3) + 1 : (0x8000u >> 3) + 1);
}

TopBlock AllocAtTop(Driver& d, u16 n) {
  Dos& dos = d.machine.dos;
  const DosResult probe = dos.allocate(kProbeParagraphs);
  if (!probe.carry) {
    dos.free(probe.ax);
    return {0, kStatusProbeSucceeded};
  }
  if (probe.ax != kDosErrorNoMemory) return {0, probe.ax};
  const u16 largest = probe.bx;
  // 16-bit on purpose: when the largest block is too small the spacer size wraps and fails.
  const DosResult spacer = dos.allocate(static_cast<u16>(largest - 2 - n));
  if (spacer.carry) return {0, spacer.ax};
  const DosResult block = dos.allocate(n);
  dos.free(spacer.ax);
  if (block.carry) return {0, block.ax};
  return {block.ax, 0};
}

void ClearScreens(Driver& d) {
  Memory& m = d.memory;
  FillWords(m, kTextCharSegment, kTextCells, 0x0020);
  FillWords(m, kTextAttrSegment, kTextCells, 0x0081);
  for (int k : {3, 0, 1, 2}) FillWords(m, kPlaneSegments[k], kPlaneWindow / 2, 0x0000);
  CallBios(d, 0x12);
}

u16 OpenBuffers(Driver& d, FarPtr segmentWord, u16 maxScale, FarPtr status) {
  OpenBuffersBody(d, segmentWord, maxScale, status);
  return 0;
}

u16 OpenGraphics(Driver& d, FarPtr segmentWord, u16 maxScale, FarPtr status) {
  const bool scaleFailed = OpenBuffersBody(d, segmentWord, maxScale, status);
  if (d.state.graphicsOn != 0xFF) {
    d.state.graphicsOn = 0xFF;
    CallBios(d, 0x41);
    ClearScreens(d);
    CallBios(d, 0x40, kPaletteTableOffset);
    CallBios(d, 0x42, kPaletteTableOffset, 0xC000);
    CallBios(d, 0x43, kPaletteTableOffset);
    CallBios(d, 0x4A, kPaletteTableOffset, 0x0600);
    d.machine.bios.outPort(0x6A, 0x01);
    AllocWorkBuffer(d, segmentWord, status, scaleFailed);
  }
  d.state.scale = 1;
  SetNormalMode(d);
  return 0;
}

void CloseGraphics(Driver& d) {
  if (d.state.graphicsOn != 0) {
    d.state.graphicsOn = 0;
    ClearScreens(d);
    CallBios(d, 0x0C);
    CallBios(d, 0x11);
    FreeWorkBuffer(d);
  }
  ReleaseBuffers(d);
}

void ReleaseBuffers(Driver& d) {
  if (d.state.scaleTableSeg != 0) {
    d.machine.dos.free(d.state.scaleTableSeg);
    d.state.scaleTableSeg = 0;
    d.scaleTableParagraphs = 0;
  }
  d.state.scaleBuilt = 0xFFFF;
  FreeWorkBuffer(d);
}

}  // namespace pc98drv
