// Video memory of the caller's through the public interfaces (pc98drv_set_video_memory and
// Driver::setVideoMemory): every example played through the C interface's calls over separate
// plane and text buffers gives the planes, text layer, screen, change report and 1 MiB it gives
// over the 1 MiB's own windows, and its screen in each of an emulator's pixel formats through the
// emulator's own palette; refusals change nothing. The examples are played by the shared
// fixture's step player through the C interface (support/public_driver.h).
#include <gtest/gtest.h>
#include <pc98drv/pc98drv.h>

#include <array>
#include <cstring>
#include <pc98drv/pc98drv.hpp>
#include <vector>

#include "support/public_driver.h"

namespace pc98drv::internal::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kPlane = 0x8000;
constexpr std::size_t kText = 0x4000;
constexpr std::size_t kGuard = 64;
constexpr std::uint8_t kSentinel = 0xA5;
constexpr std::uint8_t kFlatMark = 0x5A;
// The 1 MiB's text and plane windows, [start, end).
constexpr std::array<std::array<std::size_t, 2>, 3> kWindows = {
    {{0xA0000, 0xA4000}, {0xA8000, 0xC0000}, {0xE0000, 0xE8000}}};

// Four planes and the text layer, each between two guards of sentinel bytes.
struct Buffers {
  std::array<Bytes, 5> blocks;
  Buffers() {
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      blocks[k].assign(2 * kGuard + (k < 4 ? kPlane : kText), kSentinel);
      std::fill(blocks[k].begin() + kGuard, blocks[k].end() - kGuard, 0);
    }
  }
  std::span<std::uint8_t> window(std::size_t k) {
    return {blocks[k].data() + kGuard, blocks[k].size() - 2 * kGuard};
  }
  std::array<std::span<std::uint8_t>, 4> planes() {
    return {window(0), window(1), window(2), window(3)};
  }
  Bytes planeBytes() {
    Bytes out;
    for (std::size_t k = 0; k < 4; ++k) out.insert(out.end(), window(k).begin(), window(k).end());
    return out;
  }
  bool guardsIntact() const {
    for (const Bytes& b : blocks) {
      for (std::size_t i = 0; i < kGuard; ++i) {
        if (b[i] != kSentinel || b[b.size() - 1 - i] != kSentinel) return false;
      }
    }
    return true;
  }
};

struct Caller {
  pc98drv::Driver driver;
  std::uint16_t data = 0;
  Memory view{driver.memory()};
  PublicCallPath path{driver.handle(), view};
  Caller() {
    const Bytes image = pc98drv::BuildImage();
    data = driver.allocateBlock(kCallerParagraphs);
    path.callerSegment = data;
    driver.loadImage(image, driver.allocateBlock(pc98drv::ImageParagraphs(image)));
  }
  StepPlayer player(const Script& script) {
    return StepPlayer(script, view, {data, kCallerScratch, kCallerScratchEnd}, path);
  }
  std::uint8_t* memory() { return driver.memory().data(); }
  Bytes flatPlanes() {
    Bytes out;
    for (std::size_t start : {0xA8000u, 0xB0000u, 0xB8000u, 0xE0000u})
      out.insert(out.end(), memory() + start, memory() + start + kPlane);
    return out;
  }
};

// An emulator's own palette, 8 bits a gun, no two guns alike, so that a channel put in another
// channel's place shows.
pc98drv::Palette EmulatorPalette() {
  pc98drv::Palette p{};
  p.gun_bits = 8;
  for (int c = 0; c < 16; ++c) {
    p.rgb[c][0] = static_cast<std::uint8_t>(0x10 * c + 1);
    p.rgb[c][1] = static_cast<std::uint8_t>(0xFF - 0x0F * c);
    p.rgb[c][2] = static_cast<std::uint8_t>(0x35 + 0x0B * c);
  }
  return p;
}

// The screen in `format` through `palette` must be the codes' colours, pixel for pixel, in the
// byte order the header documents (the packed words in the host's order).
void ExpectPixelsOfCodes(const pc98drv::Driver& driver, const pc98drv::Palette& palette) {
  const Bytes codes = driver.screen(pc98drv::PixelFormat::Codes);
  for (pc98drv::PixelFormat format :
       {pc98drv::PixelFormat::Xrgb8888, pc98drv::PixelFormat::Bgra8888,
        pc98drv::PixelFormat::Rgba8888, pc98drv::PixelFormat::Rgb565}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::size_t n = pc98drv::PixelBytes(format);
    const Bytes pixels = driver.screen(format, &palette);
    ASSERT_EQ(pixels.size(), codes.size() * n);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const std::uint8_t* rgb = palette.rgb[codes[i]];
      std::uint8_t want[4] = {};
      if (format == pc98drv::PixelFormat::Xrgb8888) {
        const std::uint32_t word =
            std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
        std::memcpy(want, &word, 4);
      } else if (format == pc98drv::PixelFormat::Bgra8888) {
        want[0] = rgb[2], want[1] = rgb[1], want[2] = rgb[0], want[3] = 0xFF;
      } else if (format == pc98drv::PixelFormat::Rgba8888) {
        want[0] = rgb[0], want[1] = rgb[1], want[2] = rgb[2], want[3] = 0xFF;
      } else {
        const auto word =
            static_cast<std::uint16_t>((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | rgb[2] >> 3);
        std::memcpy(want, &word, 2);
      }
      ASSERT_EQ(std::memcmp(pixels.data() + i * n, want, n), 0) << "pixel " << i;
    }
  }
}

TEST(PublicVideoMemory, every_example_over_separate_buffers_matches_the_1mib) {
  for (const std::string& name : ExampleNames()) {
    SCOPED_TRACE(name);
    Caller flat, apart;
    Buffers buffers;
    for (auto [start, end] : kWindows) std::memset(apart.memory() + start, kFlatMark, end - start);
    apart.driver.setVideoMemory(buffers.planes(), buffers.window(4));
    apart.driver.takeChanges();  // the marks are no change of the separate planes
    flat.driver.takeChanges();
    const Script script = ParseExample(name);
    StepPlayer a = flat.player(script);
    StepPlayer b = apart.player(script);
    a.playToEnd();
    b.playToEnd();
    EXPECT_EQ(a.log(), b.log());
    EXPECT_TRUE(flat.flatPlanes() == buffers.planeBytes());
    EXPECT_TRUE(Bytes(flat.memory() + 0xA0000, flat.memory() + 0xA4000) ==
                Bytes(buffers.window(4).begin(), buffers.window(4).end()));
    EXPECT_TRUE(flat.driver.screen(pc98drv::PixelFormat::Codes) ==
                apart.driver.screen(pc98drv::PixelFormat::Codes));
    ExpectPixelsOfCodes(apart.driver, EmulatorPalette());
    const pc98drv::Changes fromFlat = flat.driver.takeChanges();
    const pc98drv::Changes fromApart = apart.driver.takeChanges();
    EXPECT_EQ(fromFlat.area, fromApart.area);
    EXPECT_EQ(fromFlat.rows, fromApart.rows);
    std::size_t from = 0;
    for (auto [start, end] : kWindows) {
      EXPECT_EQ(std::memcmp(flat.memory() + from, apart.memory() + from, start - from), 0);
      for (std::size_t at = start; at < end; ++at) ASSERT_EQ(apart.memory()[at], kFlatMark) << at;
      from = end;
    }
    EXPECT_EQ(std::memcmp(flat.memory() + from, apart.memory() + from, 0x100000 - from), 0);
    EXPECT_TRUE(buffers.guardsIntact());
  }
}

// A null plane, a size that does not cover the planes, a short buffer: refused, and the driver
// keeps drawing where it drew. NULL points it back to the 1 MiB; a NULL text layer keeps the text
// layer there.
TEST(PublicVideoMemory, refusals_change_nothing_and_null_returns_to_the_1mib) {
  Caller caller;
  Buffers first, second;
  caller.driver.setVideoMemory(first.planes());
  pc98drv_video_memory video = {};
  video.size = sizeof video;
  for (std::size_t k = 0; k < 4; ++k) video.planes[k] = second.window(k).data();
  video.planes[2] = nullptr;
  EXPECT_EQ(pc98drv_set_video_memory(caller.driver.handle(), &video), PC98DRV_ERROR_ARGUMENT);
  video.planes[2] = second.window(2).data();
  video.size = offsetof(pc98drv_video_memory, planes) + 3 * sizeof(std::uint8_t*);
  EXPECT_EQ(pc98drv_set_video_memory(caller.driver.handle(), &video), PC98DRV_ERROR_ARGUMENT);
  EXPECT_EQ(pc98drv_set_video_memory(nullptr, &video), PC98DRV_ERROR_ARGUMENT);
  std::array<std::span<std::uint8_t>, 4> shortPlanes = second.planes();
  shortPlanes[1] = shortPlanes[1].first(kPlane - 1);
  EXPECT_THROW(caller.driver.setVideoMemory(shortPlanes), pc98drv::Failure);

  // OpenGraphics clears the planes and the text layer; FillRect 0 0 7 0 in colour 15 sets byte 0.
  const std::uint16_t cell[] = {caller.data, 0x0100, 1, caller.data, 0x0102};
  auto draw = [&] {
    ASSERT_EQ(
        pc98drv_call(caller.driver.handle(), pc98drv_find_entry("OpenGraphics"), cell, 5, nullptr),
        PC98DRV_OK);
    const std::uint16_t rect[] = {0, 0, 7, 0};
    const std::uint16_t window[] = {0, 0, 639, 399};
    const std::uint16_t origin[] = {0, 0};
    const std::uint16_t color = 15;
    ASSERT_EQ(pc98drv_call(caller.driver.handle(), pc98drv_find_entry("SetClipWindow"), window, 4,
                           nullptr),
              PC98DRV_OK);
    ASSERT_EQ(
        pc98drv_call(caller.driver.handle(), pc98drv_find_entry("SetOrigin"), origin, 2, nullptr),
        PC98DRV_OK);
    ASSERT_EQ(
        pc98drv_call(caller.driver.handle(), pc98drv_find_entry("SetColor"), &color, 1, nullptr),
        PC98DRV_OK);
    ASSERT_EQ(
        pc98drv_call(caller.driver.handle(), pc98drv_find_entry("FillRect"), rect, 4, nullptr),
        PC98DRV_OK);
  };
  caller.memory()[0xA0000] = kFlatMark;
  draw();
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(first.window(k)[0], 0xFF);
    EXPECT_EQ(second.window(k)[0], 0x00);
  }
  EXPECT_EQ(caller.memory()[0xA8000], 0x00);
  EXPECT_EQ(caller.memory()[0xA0000], 0x20);  // the text layer stayed in the 1 MiB and was cleared
  ASSERT_EQ(pc98drv_call(caller.driver.handle(), pc98drv_find_entry("CloseGraphics"), nullptr, 0,
                         nullptr),
            PC98DRV_OK);
  caller.driver.setVideoMemory();
  draw();
  EXPECT_EQ(caller.memory()[0xA8000], 0xFF);
  EXPECT_EQ(caller.memory()[0xE0000], 0xFF);
  EXPECT_EQ(first.window(0)[0], 0x00);  // cleared by CloseGraphics, left alone since
  EXPECT_TRUE(first.guardsIntact() && second.guardsIntact());
}

}  // namespace
}  // namespace pc98drv::internal::test
