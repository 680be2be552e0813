#include "display/screen.h"

#include "display/buffers.h"

namespace pc98drv::internal {

IndexedImage ScreenImage(const VideoMemory& video, const Palette& palette) {
  IndexedImage image{kScreenWidth, kScreenHeight, {}, {palette.begin(), palette.end()}};
  image.pixels.resize(std::size_t{kScreenWidth} * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const u16 offset = RowAddress(static_cast<i16>(x), static_cast<i16>(y));
      const u8 bit = BitMaskTable[x & 7];
      u8 code = 0;
      for (int k = 0; k < 4; ++k) {
        if (video.plane(k)[offset] & bit) code |= static_cast<u8>(1 << k);
      }
      image.pixels[static_cast<std::size_t>(y) * kScreenWidth + x] = code;
    }
  }
  return image;
}

std::vector<u8> PlaneBytes(const VideoMemory& video) {
  std::vector<u8> out;
  out.reserve(4u * kPlaneWindow);
  for (int k = 0; k < 4; ++k) {
    const u8* plane = video.plane(k).base();
    out.insert(out.end(), plane, plane + kPlaneWindow);
  }
  return out;
}

std::vector<u8> WorkBufferBytes(const Driver& driver) {
  const u16 segment = driver.limits.workBuffer.segment;
  std::vector<u8> out;
  if (segment == 0) return out;
  out.reserve(kWorkBufferBytes);
  for (u32 off = 0; off < kWorkBufferBytes; ++off)
    out.push_back(driver.guest.load8(segment, static_cast<u16>(off)));
  return out;
}

}  // namespace pc98drv::internal
