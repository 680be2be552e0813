// A driver with graphics open, a clip window that puts host (0, 0) at screen (kPad, kPad) so
// that small negative host coordinates stay visible, colour 15 and the normal write mode.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/buffers.h"
#include "display/mode_switch.h"
#include "display/scale.h"
#include "display/work_buffer.h"
#include "host/session.h"
#include "raster/color.h"
#include "state/state_entries.h"
#include "support/pictures.h"

namespace pc98drv::test {

inline constexpr int kPad = 32;

class ShapeCanvas {
 public:
  ShapeCanvas() : session_(Session::CreateBuiltIn()) {
    (void)session_->init(0xA55A);
    OpenGraphics(d(), session_->hostAlloc(2), 8, session_->hostAlloc(2));
    SetClipWindow(d(), -kPad, -kPad, 639 - kPad, 399 - kPad);
    SetOrigin(d(), 0, 0);
    SetColor(d(), 15);
  }
  Driver& d() { return session_->driver(); }
  const Driver& d() const { return session_->driver(); }
  Session& session() { return *session_; }

  // Plane A800h around host (x0, y0) with the padding window.
  std::string picture(int x0, int y0, int w, int h) const {
    return PlanePicture(d(), 0, x0 + kPad, y0 + kPad, w, h);
  }
  // Set pixels of plane k over the whole screen, as host points of the padding window, row by
  // row from the top.
  std::vector<std::pair<int, int>> setPixels(int k = 0) const {
    std::vector<std::pair<int, int>> out;
    const u8* plane = d().video.plane(k).base();
    for (int off = 0; off < 32000; ++off) {
      if (plane[off] == 0) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if (plane[off] & (0x80 >> bit))
          out.emplace_back(off % 80 * 8 + bit - kPad, off / 80 - kPad);
      }
    }
    return out;
  }
  std::vector<u8> planes() const {
    std::vector<u8> out;
    for (int k = 0; k < 4; ++k) {
      for (u32 i = 0; i < kPlaneWindow; ++i) out.push_back(d().video.plane(k)[static_cast<u16>(i)]);
    }
    return out;
  }
  std::vector<u8> workBuffer() {
    WorkBufferView v(d());
    std::vector<u8> out;
    for (u32 i = 0; i < kWorkBufferBytes; ++i) out.push_back(v.load8(static_cast<u16>(i)));
    return out;
  }
  i16 workWord(u16 offset) {
    WorkBufferView v(d());
    return AsSigned(v.load16(offset));
  }

 private:
  std::unique_ptr<Session> session_;
};

// "" when the two drivers' planes agree, else the first differing pixel.
inline std::string FirstDifference(const ShapeCanvas& a, const ShapeCanvas& b) {
  for (int k = 0; k < 4; ++k) {
    for (u32 i = 0; i < kPlaneWindow; ++i) {
      const u8 x = a.d().video.plane(k)[static_cast<u16>(i)],
               y = b.d().video.plane(k)[static_cast<u16>(i)];
      if (x == y) continue;
      int bit = 0;
      while (((x ^ y) & (0x80 >> bit)) == 0) ++bit;
      const int sx = static_cast<int>(i % 80) * 8 + bit, sy = static_cast<int>(i / 80);
      return "plane " + std::to_string(k) + " host (" + std::to_string(sx - kPad) + ", " +
             std::to_string(sy - kPad) + "): " + ((x & (0x80 >> bit)) ? "set" : "clear") + " vs " +
             ((y & (0x80 >> bit)) ? "set" : "clear");
    }
  }
  return "";
}

}  // namespace pc98drv::test
