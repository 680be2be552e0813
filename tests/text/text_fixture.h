// A driver with a full-screen clip window for the text tests, with helpers that place strings in
// host memory and compare plane snapshots.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/session.h"
#include "raster/color.h"
#include "state/state_entries.h"
#include "support/pictures.h"

namespace pc98drv::test {

using Planes = std::array<std::vector<u8>, 4>;  // the four 32 KB windows

inline Planes SnapshotPlanes(const Driver& d) {
  Planes p;
  for (int k = 0; k < 4; ++k) {
    p[k].resize(kPlaneWindow);
    for (u32 i = 0; i < kPlaneWindow; ++i) p[k][i] = d.video.plane(k)[static_cast<u16>(i)];
  }
  return p;
}

// Plane offsets (plane k at k * 8000h + offset) whose byte differs.
inline std::vector<u32> ChangedBytes(const Planes& a, const Planes& b) {
  std::vector<u32> out;
  for (int k = 0; k < 4; ++k) {
    for (u32 i = 0; i < kPlaneWindow; ++i) {
      if (a[k][i] != b[k][i]) out.push_back(u32(k) * kPlaneWindow + i);
    }
  }
  return out;
}

struct TextTest : ::testing::Test {
  std::unique_ptr<Session> session = Session::CreateBuiltIn();
  Driver& d = session->driver();

  void SetUp() override {
    ASSERT_TRUE(session->init(0xA55A).ok());
    SetClipWindow(d, 0, 0, 639, 399);
    SetOrigin(d, 0, 0);
  }
  // A length-prefixed string in host memory.
  FarPtr LString(const std::string& s) {
    std::vector<u8> bytes{static_cast<u8>(s.size())};
    bytes.insert(bytes.end(), s.begin(), s.end());
    return session->hostBytes(bytes);
  }
  // A NUL-terminated string in host memory.
  FarPtr CString(const std::string& s) {
    std::vector<u8> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return session->hostBytes(bytes);
  }
  std::string Picture(int x0, int y0, int w, int h, int plane = 0) const {
    return PlanePicture(d, plane, x0, y0, w, h);
  }
};

}  // namespace pc98drv::test
