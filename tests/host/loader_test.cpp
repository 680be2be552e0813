/*
 * Loads one good image and several damaged ones and checks what reaches memory. The good one goes
 * through a Session, whose memory then shows the relocated segment word. The damaged ones go
 * straight to LoadImage, each with a new Memory, and must give a one-line error.
 */
#include "host/loader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/image_head.h"
#include "host/image_builder.h"
#include "host/session.h"

namespace pc98drv {
namespace {

TEST(Image, loader_relocates_the_driver_name_segment) {
  auto s = Session::CreateBuiltIn();
  EXPECT_EQ(s->memory().load16(s->loadSegment(), 5), s->loadSegment() + 875);
  EXPECT_EQ(s->head().driverName, "NEC 9801 Graphics  640x400  16 Color");
}

std::vector<u8> WithByte(std::vector<u8> v, std::size_t at, u8 b) {
  v[at] = b;
  return v;
}

TEST(Loader, refuses_files_that_are_no_driver_image_and_changes_no_memory) {
  const auto good = BuildImage();
  const std::vector<std::pair<const char*, std::vector<u8>>> cases = {
      {"empty file", {}},
      {"not MZ", WithByte(good, 0, 'X')},
      {"truncated", std::vector<u8>(good.begin(), good.begin() + 700)},
      {"header past the end", WithByte(good, 9, 0x40)},
      {"foreign program", WithByte(good, kMzHeaderBytes, 0x90)},
      {"entry that is no trap", WithByte(good, kMzHeaderBytes + 0xE1, 0x90)},
      {"relocation outside", WithByte(good, 0x1F, 0x40)},
  };
  for (const auto& [what, bytes] : cases) {
    Memory memory;
    // A loader that copied before checking would overwrite this 77h and the zero after it, so both
    // bytes are read back once the image is refused.
    memory.store8(0x2000, 0, 0x77);
    const auto r = LoadImage(bytes, "x.drv", memory, 0x2000);
    EXPECT_FALSE(r.ok()) << what;
    if (!r.ok()) {
      EXPECT_EQ(r.error().text().find('\n'), std::string::npos) << what;
    }
    EXPECT_EQ(memory.load8(0x2000, 0), 0x77) << what;
    EXPECT_EQ(memory.load8(0x2000, 1), 0) << what;
  }
}

}  // namespace
}  // namespace pc98drv
