// SPDX-License-Identifier: MIT
//
// save_state: save states and call recording through the C++ interface, as an emulator that
// embeds the driver uses them (docs/save-states.md). It draws, saves its guest memory and the
// driver's state, draws on, loads both back and draws the same again. It prints the calls it
// made as a call script and exits with 0 when the loaded driver went on exactly as the saved
// one did.
//
// Build: c++ -std=c++20 save_state.cpp $(pkg-config --cflags --libs pc98drv)
#include <algorithm>
#include <cstdio>
#include <pc98drv/pc98drv.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the session goes on to draw after the save, once before the load and once after it.
std::vector<uint8_t> DrawMore(pc98drv::Driver& driver) {
  driver.FillRect(100, 100, 300, 200);
  driver.Line(0, 0, 639, 399);
  return driver.screen(pc98drv::PixelFormat::Codes);
}

}  // namespace

int main() {
  pc98drv::Driver driver;  // its own 1 MiB and the built-in DOS, display BIOS and port
  std::string script;      // the session as a call script
  driver.setRecorder([&script](std::string_view line) { script.append(line).push_back('\n'); });

  const std::vector<uint8_t> image = pc98drv::BuildImage();
  driver.loadImage(image, driver.allocateBlock(pc98drv::ImageParagraphs(image)));
  const uint16_t caller = driver.allocateBlock(0x100);
  driver.memory()[caller * 16u + 6] = 0x5A;  // the quiet caller's magic, A55Ah
  driver.memory()[caller * 16u + 7] = 0xA5;
  driver.InitDriver({caller, 0});
  driver.OpenGraphics({caller, 0x10}, 1, {caller, 0x12});
  driver.SetClipWindow(0, 0, 639, 399);
  driver.SetXorMode();
  driver.SetColor(12);

  // Save: the guest's memory is the emulator's to keep; the driver's own state goes beside it.
  const std::vector<uint8_t> ram(driver.memory().begin(), driver.memory().end());
  const std::vector<uint8_t> state = driver.saveDriverState();

  const std::vector<uint8_t> expected = DrawMore(driver);
  driver.SetNormalMode();  // the driver moves on...
  driver.SetColor(3);
  // A recording replays from a fresh machine and knows nothing of loads: it ends here.
  driver.setRecorder(nullptr);
  std::fputs(script.c_str(), stdout);

  // Load: the guest's memory back first, then the driver's state.
  std::copy(ram.begin(), ram.end(), driver.memory().begin());
  try {
    driver.restoreDriverState(state);
  } catch (const pc98drv::Failure& failure) {  // the driver is as it was
    std::fprintf(stderr, "restore: %s\n", failure.what());
    return 1;
  }
  return DrawMore(driver) == expected ? 0 : 1;
}
