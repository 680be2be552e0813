/*
 * Moves the display into graphics mode and back. The graphicsOn flag guards both directions, so
 * repeating a call skips the BIOS sequence and the screen clearing. Buffer handling sits partly
 * outside that guard: opening tries for the buffers before testing the flag, and closing releases
 * them after it.
 */
#include "display/mode_switch.h"

#include "display/buffers.h"
#include "driver/image_head.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

void CallBios(Driver& d, u8 ah, u16 bx = 0, u16 cx = 0) {
  d.platform.display.call(ah, bx, cx, d.dataSegment);
}

// `words` words of `value` from offset `at` of a video window.
template <u32 Size>
void FillWords(const VideoWindow<Size>& to, int at, int words, u16 value) {
  for (int i = 0; i < words; ++i) to.template write<u16>(at + 2 * i, value);
}

}  // namespace

void ClearScreens(Driver& d) {
  const TextView text = d.video.textLayer();
  FillWords(text, 0, kTextCells, 0x0020);
  FillWords(text, kTextAttrOffset, kTextCells, 0x0081);
  for (int k : kShiftedPlaneOrder) FillWords(d.video.plane(k), 0, kPlaneWindow / 2, 0x0000);
  CallBios(d, 0x12);
}

u16 OpenGraphics(Driver& d, FarPtr segmentWord, u16 maxScale, FarPtr status) {
  // True means status 8 is already stored and the work buffer was not yet tried. The later
  // AllocWorkBuffer call then obtains it without overwriting the 8 with 0.
  const bool scaleFailed = OpenBuffersBody(d, segmentWord, maxScale, status);
  if (d.state.graphicsOn != 0xFF) {
    d.state.graphicsOn = 0xFF;
    CallBios(d, 0x41);
    ClearScreens(d);
    CallBios(d, 0x40, kPaletteTableOffset);
    CallBios(d, 0x42, kPaletteTableOffset, 0xC000);
    CallBios(d, 0x43, kPaletteTableOffset);
    CallBios(d, 0x4A, kPaletteTableOffset, 0x0600);
    d.platform.display.outPort(0x6A, 0x01);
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
  // Runs even with graphics off, so buffers obtained through OpenBuffers alone are freed too.
  ReleaseBuffers(d);
}

}  // namespace pc98drv::internal
