/*
 * Checks how pictures get from the video planes to an indexed PNG and back. One test stores single
 * bits through a session's memory and compares the codes of `ScreenImage` with the raw bytes of
 * `PlaneBytes`; another sends made-up images through `WritePng` and `ReadPng`. The rest pin the
 * palette and the failures both functions must report. All files share one directory, so their
 * names must differ between tests.
 */
#include "command/png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "caller/session.h"
#include "display/screen.h"

namespace pc98drv::internal {
namespace {

// Creates the shared directory but no folder that is part of `name`; the write into no-such-dir
// fails because of that.
std::string TempPath(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(PC98DRV_BINARY_DIR) / "test-output";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

TEST(PngTest, power_on_palette_follows_the_code_bits) {
  // Bit 0 blue, bit 1 red, bit 2 green, bit 3 intensity; code 8 is the dim grey.
  EXPECT_EQ(kPowerOnPalette[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(kPowerOnPalette[2], (Rgb{0x77, 0, 0}));
  EXPECT_EQ(kPowerOnPalette[4], (Rgb{0, 0x77, 0}));
  EXPECT_EQ(kPowerOnPalette[7], (Rgb{0x77, 0x77, 0x77}));
  EXPECT_EQ(kPowerOnPalette[8], (Rgb{0x44, 0x44, 0x44}));
  EXPECT_EQ(kPowerOnPalette[9], (Rgb{0, 0, 0xFF}));
  // 14 is 8 + 4 + 2: intensity lifts green and red from 0x77 to 0xFF.
  EXPECT_EQ(kPowerOnPalette[14], (Rgb{0xFF, 0xFF, 0}));
}

TEST(PngTest, written_pictures_read_back_code_for_code) {
  // An odd width exercises the half-filled last byte of 4-bit rows; 40 entries need 8 bits.
  for (int entries : {16, 3, 40}) {
    SCOPED_TRACE(entries);
    IndexedImage image{7, 3, {}, {}};
    for (int i = 0; i < entries; ++i)
      image.palette.push_back({static_cast<u8>(i), static_cast<u8>(2 * i), 9});
    // Steps of 5 reach all 16 codes of the first palette, and 35 with 40 entries, which 4 bits
    // could not hold.
    for (int i = 0; i < 21; ++i) image.pixels.push_back(static_cast<u8>((i * 5) % entries));
    const std::string path = TempPath("roundtrip.png");
    ASSERT_TRUE(WritePng(path, image).ok());
    Result<IndexedImage> back = ReadPng(path);
    ASSERT_TRUE(back.ok()) << back.error().text();
    EXPECT_EQ(back->width, 7);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->pixels, image.pixels);
    EXPECT_EQ(back->palette, image.palette);
  }
}

TEST(PngTest, screen_codes_come_from_the_four_planes) {
  auto s = Session::CreateBuiltIn();
  Memory& m = s->memory();
  m.store8(0xA800, 0, 0x80);      // pixel 0: bit 0
  m.store8(0xB000, 0, 0x40);      // pixel 1: bit 1
  m.store8(0xB800, 0, 0x40);      // pixel 1: bit 2
  // A row is 80 bytes, so 399 * 80 + 79 = 31999 is the last one shown, and its lowest bit is the
  // rightmost pixel.
  m.store8(0xE000, 31999, 0x01);  // pixel (639, 399): bit 3
  m.store8(0xE000, 32000, 0xFF);  // past the displayed rows: not on the screen
  const IndexedImage image = ScreenImage(s->video());
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  EXPECT_EQ(image.at(0, 0), 1);
  EXPECT_EQ(image.at(1, 0), 6);
  EXPECT_EQ(image.at(2, 0), 0);
  EXPECT_EQ(image.at(639, 399), 8);
  EXPECT_EQ(image.at(638, 399), 0);
  EXPECT_EQ(std::vector<Rgb>(kPowerOnPalette.begin(), kPowerOnPalette.end()), image.palette);
  const std::vector<u8> planes = PlaneBytes(s->video());
  ASSERT_EQ(planes.size(), 131072u);
  EXPECT_EQ(planes[0], 0x80);
  EXPECT_EQ(planes[0x8000], 0x40);
  // The dump keeps each plane's full 32768 bytes, so the byte `ScreenImage` leaves out is still
  // here, in the fourth plane.
  EXPECT_EQ(planes[0x18000 + 32000], 0xFF);
  EXPECT_TRUE(WorkBufferBytes(s->driver()).empty());
}

TEST(PngTest, files_that_are_no_indexed_png_are_refused) {
  const std::string path = TempPath("not.png");
  std::ofstream(path) << "plain text";
  EXPECT_FALSE(ReadPng(path).ok());
  EXPECT_FALSE(ReadPng(TempPath("missing.png")).ok());
  EXPECT_FALSE(
      WritePng(TempPath("no-such-dir/x.png"), ScreenImage(Session::CreateBuiltIn()->video())).ok());
  // An image without pixels or palette is refused as well.
  EXPECT_FALSE(WritePng(TempPath("empty.png"), IndexedImage{}).ok());
}

}  // namespace
}  // namespace pc98drv::internal
