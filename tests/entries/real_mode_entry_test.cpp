// The real-mode driver on the emulated CPU against the host build: the same calls in the same
// order on two machines laid out alike, one through the real-mode image and its far entry
// (tests/entries/real_mode_stub.asm), the other through the entry table's word readers. Every
// call's result, the DOS requests, the display BIOS's state and port writes, and every byte of
// the two machines' memory outside the image and the caller's stack must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cpu/emulated_cpu.h"
#include "driver/driver.h"
#include "entries/entry_table.h"
#include "entries/init_driver.h"
#include "executable/image_builder.h"
#include "machine/machine.h"
#include "pc98drv/pc98drv.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

#ifdef PC98DRV_REAL_MODE_IMAGE

constexpr int kInit = -1;  // InitDriver, through pc98drv_rm_init

// The caller's block: its hlt, its stack, the argument words and the data the calls point at.
constexpr u16 kCallerParagraphs = 0x100;
constexpr u16 kHlt = 0x0000;
constexpr u16 kWords = 0x0100;
constexpr u16 kParamBlock = 0x0200;
constexpr u16 kOut = 0x0300;  // segment word, status byte, screen limits, band descriptor
constexpr u16 kCText = 0x0400;
constexpr u16 kLText = 0x0480;
constexpr u16 kImage = 0x0500;
constexpr u16 kPoints = 0x0700;
constexpr u16 kStackBottom = 0x0E00;
constexpr u16 kStackTop = 0x0FF0;

// Where the CPU harness's own driver would have its trap image: nothing runs there.
constexpr u16 kHarnessSegment = 0xF000;

std::vector<u8> ReadImage() {
  std::ifstream in(PC98DRV_REAL_MODE_IMAGE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Call {
  int entry;  // index in the table, or kInit
  std::vector<u16> words;
};

// Words of a call: plain words as they are, far addresses of the caller's block as segment
// then offset.
class Words {
 public:
  explicit Words(u16 callerSegment) : segment_(callerSegment) {}
  Words& w(int v) {
    words_.push_back(static_cast<u16>(v));
    return *this;
  }
  Words& far(u16 offset) {
    words_.push_back(segment_);
    words_.push_back(offset);
    return *this;
  }
  operator std::vector<u16>() const { return words_; }

 private:
  u16 segment_;
  std::vector<u16> words_;
};

class RealModeAgainstHost : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = ReadImage();
    ASSERT_GT(image_.size(), 0u) << "no real-mode image at " << PC98DRV_REAL_MODE_IMAGE;
    const u16 paragraphs = static_cast<u16>((image_.size() + 15) / 16);
    // The same blocks in the same order on both machines: their arenas stay alike.
    for (Machine* m : {&real_, &host_}) {
      const DosResult image = m->dos.allocate(paragraphs);
      const DosResult caller = m->dos.allocate(kCallerParagraphs);
      ASSERT_FALSE(image.carry || caller.carry);
      ASSERT_TRUE(m == &real_ || (image.ax == imageSegment_ && caller.ax == caller_));
      imageSegment_ = image.ax;
      caller_ = caller.ax;
    }
    // The real-mode image in the one, the trap image in the same block of the other, where the
    // host build's driver finds its texts and palette table.
    // The image is longer than one segment: it is copied by linear address.
    std::copy(image_.begin(), image_.end(), real_.memory.data() + Memory::Linear(imageSegment_, 0));
    const std::vector<u8> trapImage = BuildImage();
    ASSERT_LE(trapImage.size() - kMzHeaderBytes, image_.size());
    for (std::size_t i = kMzHeaderBytes; i < trapImage.size(); ++i)
      host_.memory.store8(imageSegment_, static_cast<u16>(i - kMzHeaderBytes), trapImage[i]);
    hostDriver_ = std::make_unique<Driver>(host_, imageSegment_, WritersFor(WriteMode::Or));
    imageEnd_ = Memory::Linear(imageSegment_, 0) + u32{paragraphs} * 16;
    for (Machine* m : {&real_, &host_}) {
      m->memory.store8(caller_, kHlt, 0xF4);
      Put(*m, kCText, "Real mode 386");
      m->memory.store8(caller_, kLText, 5);
      Put(*m, kLText + 1, "pc-98");
      for (u16 i = 0; i < 3 * 24; ++i)
        m->memory.store8(caller_, static_cast<u16>(kImage + i), static_cast<u8>(0x35 * i + 0x0F));
      const i16 points[] = {300, 200, 10, 0, 0, 10, -10, 0, 0, -10, 20, 20};
      for (u16 i = 0; i < 12; ++i)
        m->memory.store16(caller_, static_cast<u16>(kPoints + 2 * i), static_cast<u16>(points[i]));
    }
    auto cpu = EmulatedCpu::Create(harness_);
    ASSERT_TRUE(cpu.ok()) << cpu.error().message;
    cpu_ = std::move(cpu.value());
  }

  void Put(Machine& m, u16 at, const std::string& text) {
    for (std::size_t i = 0; i <= text.size(); ++i)
      m.memory.store8(caller_, static_cast<u16>(at + i), i < text.size() ? u8(text[i]) : u8{0});
  }

  Words words() const { return Words(caller_); }

  // One call on both machines; the results must agree.
  void Run(const Call& c) {
    SCOPED_TRACE("entry " + std::to_string(c.entry));
    ASSERT_LE(c.words.size(), 16u);
    for (Machine* m : {&real_, &host_}) {
      for (std::size_t i = 0; i < c.words.size(); ++i)
        m->memory.store16(caller_, static_cast<u16>(kWords + 2 * i), c.words[i]);
    }
    // The far return address on the caller's stack leads to its hlt.
    real_.memory.store16(caller_, kStackTop - 4, kHlt);
    real_.memory.store16(caller_, kStackTop - 2, caller_);
    GuestRun run;
    run.start = {imageSegment_, 0};
    run.end = {caller_, kHlt};
    run.ss = caller_;
    run.stackTop = kStackTop - 4;
    run.regs.ax = static_cast<u16>(c.entry == kInit ? 0xFFFF : c.entry);
    run.regs.cx = static_cast<u16>(c.words.size());
    run.regs.si = kWords;
    run.regs.ds = caller_;
    run.regs.flags = 0x0202;
    auto regs = cpu_->run(run);
    ASSERT_TRUE(regs.ok()) << regs.error().message;
    const u32 real = u32{regs.value().dx} << 16 | regs.value().ax;

    u32 host = 0;
    if (c.entry == kInit) {
      host = InitDriver(*hostDriver_, FarPtr{c.words[0], c.words[1]});
    } else {
      Entry(c.entry).wordsHandler(*hostDriver_, c.words.data(), &host);
    }
    if (c.entry == kInit) {
      // The resident size and the entry table's offset are each image's own; the code segment
      // handed out is the one each image was loaded at.
      EXPECT_EQ(real, (imageEnd_ - Memory::Linear(imageSegment_, 0)) / 16);
      const u16 block = c.words[1];
      EXPECT_EQ(real_.memory.load16(caller_, static_cast<u16>(block + kParamEntryTableSeg)),
                imageSegment_);
      real_.memory.store16(
          caller_, static_cast<u16>(block + kParamEntryTableOff),
          host_.memory.load16(caller_, static_cast<u16>(block + kParamEntryTableOff)));
    } else {
      EXPECT_EQ(real, host) << "result";
    }
  }

  // Everything the calls left: the two machines' memory but for the image and the caller's
  // stack, and what DOS and the display BIOS were asked.
  void ExpectSameMachines() {
    const u32 imageBegin = Memory::Linear(imageSegment_, 0);
    const u32 stackBegin = Memory::Linear(caller_, kStackBottom);
    const u32 stackEnd = Memory::Linear(caller_, 0) + u32{kCallerParagraphs} * 16;
    int shown = 0;
    for (u32 at = 0; at < kMemorySize; ++at) {
      if ((at >= imageBegin && at < imageEnd_) || (at >= stackBegin && at < stackEnd)) continue;
      const u8 r = real_.memory.data()[at], h = host_.memory.data()[at];
      if (r != h && shown++ < 8) {
        char where[64];
        std::snprintf(where, sizeof where, "%05X: real mode %02X, host %02X", unsigned(at), r, h);
        ADD_FAILURE() << where;
      }
    }
    EXPECT_EQ(shown, 0) << "bytes that differ";

    const auto& realDos = real_.dos.requests();
    const auto& hostDos = host_.dos.requests();
    ASSERT_EQ(realDos.size(), hostDos.size());
    for (std::size_t i = 0; i < realDos.size(); ++i) {
      EXPECT_EQ(realDos[i].function, hostDos[i].function) << "DOS request " << i;
      // A resize asks for each image's own size.
      if (realDos[i].function != 0x4A) {
        EXPECT_EQ(realDos[i].bx, hostDos[i].bx);
      }
      EXPECT_EQ(realDos[i].result.carry, hostDos[i].result.carry);
      EXPECT_EQ(realDos[i].result.ax, hostDos[i].result.ax);
    }
    const auto& realBios = real_.bios.calls();
    const auto& hostBios = host_.bios.calls();
    ASSERT_EQ(realBios.size(), hostBios.size());
    for (std::size_t i = 0; i < realBios.size(); ++i) {
      EXPECT_EQ(realBios[i].ah, hostBios[i].ah) << "BIOS call " << i;
      EXPECT_EQ(realBios[i].ch, hostBios[i].ch);
      EXPECT_EQ(realBios[i].bx, hostBios[i].bx);
    }
    EXPECT_EQ(real_.bios.portWrites(), host_.bios.portWrites());
    EXPECT_EQ(real_.bios.display().paletteTable, host_.bios.display().paletteTable);
    EXPECT_EQ(real_.bios.display().sixteenColour, host_.bios.display().sixteenColour);
    EXPECT_EQ(real_.bios.display().graphicsDisplayOn, host_.bios.display().graphicsDisplayOn);
  }

  // The hand-shake and OpenGraphics with a scale table for divisors up to 4.
  void Open() {
    real_.memory.store16(caller_, kParamBlock + kParamCallerMagic, kMagicQuiet);
    host_.memory.store16(caller_, kParamBlock + kParamCallerMagic, kMagicQuiet);
    Run({kInit, {caller_, kParamBlock}});
    Run({PC98DRV_ENTRY_OPEN_GRAPHICS, words().far(kOut).w(4).far(kOut + 2)});
    Run({PC98DRV_ENTRY_SET_CLIP_WINDOW, words().w(0).w(0).w(639).w(399)});
  }

  std::vector<u8> image_;
  Machine real_;
  Machine host_;
  u16 imageSegment_ = 0;
  u32 imageEnd_ = 0;
  u16 caller_ = 0;
  Driver harness_{real_, kHarnessSegment, WritersFor(WriteMode::Or)};
  std::unique_ptr<Driver> hostDriver_;
  std::unique_ptr<EmulatedCpu> cpu_;
};

// Every kind of figure, in both write modes and several colours, clipped, scaled and moved by
// an origin; text in both fonts; images in their orientations; the cursor, the saved
// rectangle and the band dump, which move bytes between the planes and the work buffer.
TEST_F(RealModeAgainstHost, every_kind_of_call_leaves_the_machine_as_the_host_build_does) {
  Open();
  const std::vector<Call> calls = {
      {PC98DRV_ENTRY_SET_COLOR, words().w(9)},
      {PC98DRV_ENTRY_LINE, words().w(10).w(10).w(630).w(390)},
      {PC98DRV_ENTRY_LINE, words().w(5).w(300).w(600).w(300)},
      {PC98DRV_ENTRY_LINE, words().w(320).w(0).w(320).w(399)},
      {PC98DRV_ENTRY_LINE, words().w(-200).w(50).w(900).w(120)},
      {PC98DRV_ENTRY_LINE_REL, words().w(-40).w(70)},
      {PC98DRV_ENTRY_SET_COLOR, words().w(7)},
      {PC98DRV_ENTRY_FILL_RECT, words().w(33).w(44).w(171).w(99)},
      {PC98DRV_ENTRY_FILL_RECT, words().w(0).w(350).w(639).w(360)},
      {PC98DRV_ENTRY_SET_COLOR, words().w(12)},
      {PC98DRV_ENTRY_DRAW_OVAL, words().w(200).w(200).w(60).w(40).w(1)},
      {PC98DRV_ENTRY_DRAW_OVAL, words().w(450).w(150).w(30).w(90).w(0)},
      {PC98DRV_ENTRY_DRAW_ARC, words().w(500).w(300).w(560).w(250).w(560).w(350).w(40).w(9)},
      {PC98DRV_ENTRY_DASHED_LINE, words().w(20).w(390).w(610).w(20)},
      {PC98DRV_ENTRY_BOLD_LINE, words().w(100).w(380).w(300).w(330)},
      {PC98DRV_ENTRY_THICK_LINE, words().w(60).w(60).w(260).w(160).w(9).w(2)},
      {PC98DRV_ENTRY_THICK_LINE, words().w(400).w(20).w(600).w(20).w(7).w(0)},
      {PC98DRV_ENTRY_SET_COLOR, words().w(15)},
      {PC98DRV_ENTRY_DRAW_C_TEXT, words().w(40).far(kCText).w(16).w(24)},
      {PC98DRV_ENTRY_DRAW_TEXT, words().far(kLText).w(403).w(240)},
      {PC98DRV_ENTRY_DRAW_C_TEXT_SIZED, words().w(40).far(kCText).w(30).w(280).w(3)},
      {PC98DRV_ENTRY_DRAW_TEXT_SIZED, words().far(kLText).w(600).w(40).w(-2)},
      {PC98DRV_ENTRY_SET_COLOR, words().w(5)},
      {PC98DRV_ENTRY_MOVE_TO, words().w(100).w(100)},
      {PC98DRV_ENTRY_PUT_IMAGE_REL, words().far(kImage).w(24).w(3).w(0).w(0).w(23).w(23).w(0)},
      {PC98DRV_ENTRY_PUT_IMAGE_REL, words().far(kImage).w(24).w(3).w(37).w(5).w(23).w(23).w(1)},
      {PC98DRV_ENTRY_PUT_IMAGE_REL, words().far(kImage).w(24).w(3).w(41).w(3).w(20).w(23).w(6)},
      {PC98DRV_ENTRY_SHOW_SIGN_ON, words()},
      {PC98DRV_ENTRY_SET_XOR_MODE, words()},
      {PC98DRV_ENTRY_SET_COLOR, words().w(10)},
      {PC98DRV_ENTRY_FILL_RECT, words().w(150).w(150).w(350).w(250)},
      {PC98DRV_ENTRY_DRAW_OVAL, words().w(250).w(200).w(80).w(80).w(1)},
      {PC98DRV_ENTRY_LINE, words().w(0).w(399).w(639).w(0)},
      {PC98DRV_ENTRY_DASHED_LINE_REL, words().w(-300).w(-100)},
      {PC98DRV_ENTRY_SET_HIGHLIGHT_XOR_MODE, words()},
      {PC98DRV_ENTRY_PLOT_POINTS, words().w(5).far(kPoints)},
      {PC98DRV_ENTRY_SET_NORMAL_MODE, words()},
      {PC98DRV_ENTRY_INVERT_RECT, words().w(500).w(10).w(620).w(90)},
      {PC98DRV_ENTRY_ERASE_RECT, words().w(510).w(20).w(530).w(40)},
      {PC98DRV_ENTRY_SET_ORIGIN, words().w(13).w(7)},
      {PC98DRV_ENTRY_SET_CLIP_WINDOW, words().w(40).w(40).w(500).w(300)},
      {PC98DRV_ENTRY_SET_SCALE, words().w(3)},
      {PC98DRV_ENTRY_SET_COLOR, words().w(3)},
      {PC98DRV_ENTRY_LINE, words().w(0).w(0).w(1400).w(700)},
      {PC98DRV_ENTRY_DRAW_OVAL, words().w(600).w(400).w(150).w(120).w(1)},
      {PC98DRV_ENTRY_DOT_GRID, words().w(30)},
      {PC98DRV_ENTRY_GET_SCALE, words()},
      {PC98DRV_ENTRY_SET_SCALE, words().w(1)},
      {PC98DRV_ENTRY_SET_ORIGIN, words().w(0).w(0)},
      {PC98DRV_ENTRY_SET_CLIP_WINDOW, words().w(0).w(0).w(639).w(399)},
      {PC98DRV_ENTRY_SET_CURSOR, words().w(1).w(203).w(101)},
      {PC98DRV_ENTRY_SAVE_RECT, words().w(13).w(30).w(210).w(77)},
      {PC98DRV_ENTRY_FILL_RECT, words().w(0).w(0).w(300).w(100)},
      {PC98DRV_ENTRY_RESTORE_RECT, words()},
      {PC98DRV_ENTRY_DUMP_BAND, words().w(190).w(20).far(kOut + 8)},
      {PC98DRV_ENTRY_GET_SCREEN_LIMITS, words().far(kOut + 4).far(kOut + 6)},
      {PC98DRV_ENTRY_GET_WORK_BUFFER, words()},
      {PC98DRV_ENTRY_GET_COLOR, words()},
  };
  for (const Call& c : calls) Run(c);
  ExpectSameMachines();
}

// The writers that take their colour at run time in real mode, against the host's writers made
// for each colour: random lines, dashed lines and rectangles, with ends on and off the screen,
// in every colour and both modes.
TEST_F(RealModeAgainstHost, random_figures_in_every_colour_match_the_per_colour_writers) {
  Open();
  std::mt19937 random(29);
  auto coordinate = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  for (int i = 0; i < 160; ++i) {
    Run({PC98DRV_ENTRY_SET_COLOR, words().w(i % 16)});
    if (i % 40 == 20) Run({PC98DRV_ENTRY_SET_XOR_MODE, words()});
    if (i % 40 == 0) Run({PC98DRV_ENTRY_SET_NORMAL_MODE, words()});
    const int x1 = coordinate(-100, 740), y1 = coordinate(-100, 500);
    const int x2 = coordinate(-100, 740), y2 = coordinate(-100, 500);
    const int entry = i % 4 == 0   ? PC98DRV_ENTRY_DASHED_LINE
                      : i % 4 == 1 ? PC98DRV_ENTRY_FILL_RECT
                                   : PC98DRV_ENTRY_LINE;
    Run({entry, words().w(x1).w(y1).w(x2).w(y2)});
  }
  ExpectSameMachines();
}

// The real-mode build takes the rows' word readers alone: none of the table's names and
// descriptions is in the image.
TEST(RealModeImage, holds_none_of_the_entry_tables_texts) {
  const std::vector<u8> image = ReadImage();
  ASSERT_GT(image.size(), 0u);
  const std::string bytes(image.begin(), image.end());
  for (const EntryInfo& e : Entries()) {
    EXPECT_EQ(bytes.find(e.name), std::string::npos) << e.name;
    EXPECT_EQ(bytes.find(e.summary), std::string::npos) << e.summary;
  }
}

#else

TEST(RealModeAgainstHost, needs_the_real_mode_build) {
  GTEST_SKIP() << "no g++ -m16 with g++-multilib: the real-mode image was not built";
}

#endif

}  // namespace
}  // namespace pc98drv::internal
