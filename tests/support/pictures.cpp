/*
 * Turns plane bits into text for comparison, one character per pixel and one line per row, and
 * fills the planes with known bytes.
 */
#include "support/pictures.h"

namespace pc98drv::internal::test {

int PixelCode(const Driver& d, int x, int y) {
  int code = 0;
  // Plane k supplies bit k, so a pixel set only in planes 0 and 2 gives 1 + 4 = 5.
  for (int k = 0; k < 4; ++k) code |= IsSet(d.video.plane(k), x, y) ? 1 << k : 0;
  return code;
}

std::string PlanePicture(const Driver& d, int k, int x0, int y0, int w, int h) {
  std::string out;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) out += IsSet(d.video.plane(k), x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

std::string ColorPicture(const Driver& d, int x0, int y0, int w, int h) {
  std::string out;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) out += "0123456789ABCDEF"[PixelCode(d, x, y)];
    out += '\n';
  }
  return out;
}

void FillPlanesWithPattern(Driver& d) {
  for (int k = 0; k < 4; ++k) {
    u8* plane = d.video.plane(k).base();
    // The cast keeps the low 8 bits; byte 0 is 0x5A in plane 0 but 0x79 in plane 1, so planes
    // differ.
    for (u32 i = 0; i < kPlaneWindow; ++i) plane[i] = static_cast<u8>(i * 7 + k * 31 + 0x5A);
  }
}

}  // namespace pc98drv::internal::test
