// SPDX-License-Identifier: MIT
//
// embed: the C++ interface in two settings, checking what it draws.
//   1. an embedder without an emulator: the driver's own machine, typed entry calls, the screen;
//   2. an emulator's side: its own memory and services, and the int F1h hook that hands the
//      trap to trap() (here the guest's far call is made by hand instead of by a CPU).
// Exit status 0 when everything came out as expected.
//
// Build: c++ -std=c++20 embed.cpp $(pkg-config --cflags --libs pc98drv)
//   or, with CMake: find_package(pc98drv CONFIG REQUIRED), link pc98drv::pc98drv.
#include <algorithm>
#include <cstdio>
#include <map>
#include <pc98drv/pc98drv.hpp>
#include <vector>

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "embed: %s\n", what);
    ++failures;
  }
}

void DrawWithoutEmulator() {
  pc98drv::Driver driver;  // its own 1 MiB and the built-in DOS, display BIOS and port
  const std::vector<uint8_t> image = pc98drv::BuildImage();
  const uint16_t segment = driver.allocateBlock(pc98drv::ImageParagraphs(image));
  driver.loadImage(image, segment);

  const uint16_t caller = driver.allocateBlock(0x100);  // the caller's data
  const pc98drv::FarPtr workBufferWord{caller, 0x0000}, status{caller, 0x0002};
  driver.OpenGraphics(workBufferWord, 1, status);
  driver.SetClipWindow(0, 0, 639, 399);
  driver.SetColor(4);  // code 2: red
  driver.Line(0, 0, 639, 399);
  driver.FillRect(100, 10, 107, 13);

  const std::vector<uint8_t> codes = driver.screen(pc98drv::PixelFormat::Codes);
  Expect(codes[0] == 2 && codes[399 * 640 + 639] == 2, "the diagonal's ends are red");
  Expect(codes[10 * 640 + 100] == 2 && codes[14 * 640 + 100] == 0, "the rectangle is red");
  const pc98drv::Changes changes = driver.takeChanges();
  Expect(changes.area == pc98drv::Rect{0, 0, 640, 400}, "the diagonal changed the whole screen");
  Expect(driver.takeChanges().empty(), "nothing changed since");
}

// The emulator's own platform: the display's mode, and DOS memory from 2000h to 9FFFh handed out
// as DOS does, first fit, each block behind a header paragraph, and taken back when freed. The
// driver puts its blocks at the top of free memory by allocating a spacer below them and
// freeing it again: a DOS that never really frees (a bump allocator) keeps each spacer, so with
// maxScale above 1 the scale table leaves no room and the first OpenGraphics fails with status 8.
class EmulatorServices : public pc98drv::Services {
 public:
  pc98drv::DosResult dosAllocate(uint16_t paragraphs) override {
    uint32_t at = kArenaStart, largest = 0;  // a free stretch from `at`, and the longest seen
    for (auto next = blocks_.begin();; ++next) {
      const uint32_t end = next == blocks_.end() ? kArenaEnd : next->first - 1u;
      if (end - at > paragraphs) {
        const uint16_t segment = static_cast<uint16_t>(at + 1);  // behind its header
        blocks_[segment] = paragraphs;
        return {false, segment, 0};
      }
      largest = std::max(largest, end - at);
      if (next == blocks_.end()) return {true, 8, static_cast<uint16_t>(largest ? largest - 1 : 0)};
      at = next->first + next->second;
    }
  }
  pc98drv::DosResult dosFree(uint16_t segment) override {
    if (blocks_.erase(segment) == 0) return {true, 9, 0};  // no block starts there
    return {false, 0, 0};
  }
  void portOut(uint16_t port, uint8_t value) override {
    if (port == 0x6A && value == 0x01) sixteenColours = true;
  }
  bool sixteenColours = false;

 private:
  static constexpr uint32_t kArenaStart = 0x2000;  // above the guest's stack
  static constexpr uint32_t kArenaEnd = 0xA000;    // the 640 KiB
  std::map<uint16_t, uint16_t> blocks_;            // segment -> paragraphs, in address order
};

// The emulator's int F1h hook: registers in, registers out. A real emulator reads them from
// its CPU, calls this and writes AX, DX, IP and FLAGS back.
bool OnEntryTrap(pc98drv::Driver& driver, pc98drv::Registers& cpu) {
  return driver.trap(cpu) == pc98drv::Error::Ok;
}

void DrawInsideEmulator() {
  std::vector<uint8_t> ram(pc98drv::kMemorySize);  // the emulator's guest memory
  EmulatorServices services;
  pc98drv::Driver driver(ram, services);
  driver.loadImage(pc98drv::BuildImage(), 0x9000);

  // The guest far-calls SetColor(12): the argument, the return address, then the entry runs to
  // its `int F1h`, where the CPU reports IP just past the instruction.
  const uint16_t ss = 0x0800, callerCode = 0x0700;
  uint16_t sp = 0xFFF0;
  auto push = [&](uint16_t word) {
    sp = static_cast<uint16_t>(sp - 2);
    ram[ss * 16u + sp] = static_cast<uint8_t>(word);
    ram[ss * 16u + sp + 1] = static_cast<uint8_t>(word >> 8);
  };
  push(12);
  push(callerCode);
  push(0x0000);
  const pc98drv::FarPtr entry = driver.entryAddress(8);  // SetColor
  pc98drv::Registers cpu = {};
  cpu.cs = entry.segment;
  cpu.ip = static_cast<uint16_t>(entry.offset + 2);
  cpu.ss = ss;
  cpu.sp = sp;
  Expect(OnEntryTrap(driver, cpu), "the trap is an entry");
  Expect(cpu.ip == entry.offset + 3, "the guest resumes past the index byte");
  Expect(driver.GetColor() == 12, "the guest's SetColor reached the driver");

  ram[ss * 16u + 2] = 0xEE;  // the status byte
  driver.OpenGraphics({ss, 0x0000}, 1, {ss, 0x0002});
  const unsigned workBuffer = ram[ss * 16u] | ram[ss * 16u + 1] << 8;
  Expect(ram[ss * 16u + 2] == 0 && workBuffer > 0x2000, "the emulator's DOS gave the buffer");
  // The blocks freed, the spacers with them: a scale table and a work buffer fit as well.
  driver.CloseGraphics();
  ram[ss * 16u + 2] = 0xEE;
  driver.OpenGraphics({ss, 0x0000}, 4, {ss, 0x0002});
  Expect(ram[ss * 16u + 2] == 0, "the emulator's DOS gave the scale table and the buffer");
  Expect(services.sixteenColours, "the emulator's own port saw 16-colour mode");
}

}  // namespace

int main() {
  try {
    DrawWithoutEmulator();
    DrawInsideEmulator();
  } catch (const pc98drv::Failure& e) {
    std::fprintf(stderr, "embed: %s\n", e.what());
    return 1;
  }
  if (failures == 0) std::printf("embed: all as expected\n");
  return failures == 0 ? 0 : 1;
}
