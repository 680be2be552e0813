// The driver through its public interfaces, set up as an embedding program sets it up: its own
// memory and built-in machine, the image, the quiet hand-shake, graphics open, colour 15 over
// the whole screen: the public twin of bench::OpenSession.
#pragma once

#include <cstdint>
#include <pc98drv/pc98drv.hpp>
#include <vector>

namespace pc98drv::internal::bench {

struct PublicDriver {
  pc98drv::Driver driver;
  std::uint16_t caller = 0;  // the caller's block: the hand-shake's parameters at 0, cells at 20h

  PublicDriver() {
    const std::vector<std::uint8_t> image = pc98drv::BuildImage();
    caller = driver.allocateBlock(0x100);
    driver.loadImage(image, driver.allocateBlock(pc98drv::ImageParagraphs(image)));
    driver.memory()[caller * 16u + 6] = 0x5A;  // the caller's magic A55Ah at +6
    driver.memory()[caller * 16u + 7] = 0xA5;
    driver.InitDriver({caller, 0});
    driver.OpenGraphics({caller, 0x20}, 1, {caller, 0x22});
    driver.SetClipWindow(0, 0, 639, 399);
    driver.SetOrigin(0, 0);
    driver.SetColor(15);
  }
};

}  // namespace pc98drv::internal::bench
