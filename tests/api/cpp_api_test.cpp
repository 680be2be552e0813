// The public C++ interface as a user sees it. Each typed entry is checked against the same call
// played from a call script by the command's runner, so a wrong index or argument order in the
// interface shows as differing planes or results.
#include <gtest/gtest.h>

#include <cstring>
#include <pc98drv/pc98drv.hpp>
#include <string>
#include <vector>

#include "command/run_command.h"
#include "support/public_driver.h"

namespace pc98drv::internal::test {
namespace {

using FarPtr = pc98drv::FarPtr;

// A public driver with the hand-shake made, and the bytes a test places by hand in its caller
// block as the runner places a script's strings and cells.
struct Caller : PublicCaller {
  // Offset of the next unused byte in the scratch area; Place is the one method here that moves
  // it.
  std::uint16_t next = kCallerScratch;

  // A constructor cannot use the ASSERT macros, which return a value, so a failed hand-shake is
  // reported and the test still goes on.
  Caller() { EXPECT_EQ(path.init(0xA55A).value(), 1205); }
  // Bump allocation: bytes go in at the current offset and nothing is given back. Offsets are 16
  // bits wide, so all that one Caller places has to fit below the end of its segment.
  FarPtr Place(const std::vector<std::uint8_t>& bytes) {
    const FarPtr at{data, next};
    for (std::size_t i = 0; i < bytes.size(); ++i)
      memory.store8(data, static_cast<u16>(next + i), bytes[i]);
    // Leaves 16 untouched bytes between items. "Hello" as an LString takes 6 bytes, so the next
    // item starts 22 bytes further on.
    next = static_cast<std::uint16_t>(next + bytes.size() + 16);
    return at;
  }
  // One length byte, then the characters without a terminator: "Rel" becomes 03 52 65 6C. The
  // length is a single byte, so a string may have at most 255 characters.
  FarPtr LString(const std::string& s) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(s.size())};
    bytes.insert(bytes.end(), s.begin(), s.end());
    return Place(bytes);
  }
  FarPtr CString(const std::string& s) {
    std::vector<std::uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return Place(bytes);
  }
  // Sixteen zero bytes hold a one-word result as well as the six-byte band descriptor read back
  // later.
  FarPtr Cell() { return Place(std::vector<std::uint8_t>(16, 0)); }
  std::uint16_t Word(FarPtr at) { return memory.load16(at.segment, at.offset); }
};

// A script played by the command's runner: its planes and log.
struct ScriptOutcome {
  std::vector<std::uint8_t> planes;
  std::vector<std::string> log;
  std::string error;  // empty when the script ran to its end
};

// Both kinds of failure end up in error, so a test must check that before it trusts the planes or
// the log.
ScriptOutcome PlayForPlanes(std::string_view script) {
  ScriptOutcome out;
  Result<PlayedScript> played = PlayScriptText(script, "script");
  // With no played script there is no session to read, so planes and log stay empty.
  if (!played) {
    out.error = played.error().text();
    return out;
  }
  // A script that stopped part way still returns the planes and log it had reached.
  if (played->failure) out.error = played->failure->text();
  out.planes = PlaneBytes(played->session->video());
  out.log = played->log;
  return out;
}

// The same calls as `Draw` below, in call-script form.
constexpr const char* kScript = R"(
OpenGraphics * 2 *
SetClipWindow 0 0 639 399
SetOrigin 0 0
SetColor 12
Line 10 10 200 60
LineRel -50 80
MoveTo 300 20
MoveRel 5 5
BoldLine 300 30 400 90
BoldLineRel 20 -40
DashedLine 20 200 300 210
DashedLineRel 0 50
DrawOval 500 100 60 30 0
DrawOvalRel 10 10 20 40 1
DrawArc 100 300 150 300 100 250 20 5
ThickLine 400 300 600 350 9 0
ThickLineRel -100 30 5 1
SetColor 5
FillRect 450 200 520 260
EraseRect 470 210 490 230
InvertRect 440 250 540 270
SetClipWindow 0 380 639 399
DotGridAt 8 2 1
SetClipWindow 600 0 639 40
DotGrid 5
SetClipWindow 0 0 639 399
SetCursorStyle 1 10
SetCursor 1 320 200
SetCursor 0 320 200
SetCursorStyle 0 0
SetCursor 1 330 210
SaveState
SetColor 3
RestoreState
NoOperation 1 2 3
SaveRect 0 0 63 31
FillRect 0 0 63 31
RestoreRect
SetXorMode
FillRect 100 100 200 150
SetHighlightXorMode
FillRect 150 120 250 170
SetNormalMode
SetScale 2
Line 0 0 639 399
SetScale 1
DrawText "Hello" 16 64
DrawTextRel "Rel" 8 0
DrawCText 10 "C text" 16 80
DrawCTextRel 3 "abcdef" 8 0
DrawTextSized "Big" 300 380 2
DrawTextSizedRel "x" 20 0 1
DrawCTextSized 20 "stroke" 200 160 1
DrawCTextSizedRel 20 "more" 10 10 2
words pts 10 390 5 0 0 5
PlotPoints 3 @pts
data img 0xF0 0x0F 0xAA 0x55
MoveTo 200 200
PutImageRel @img 4 1 0 0 7 3 1
ShowSignOn
OpenBuffers * 2 *
GetScreenLimits * *
DumpBand 0 8 *
)";

// Returns where the band descriptor went.
FarPtr Draw(Caller& h) {
  // Calls must stay in step with kScript, line for line. The getters have no line there; their
  // results are checked on the spot.
  pc98drv::Driver& d = h.driver;
  EXPECT_EQ(d.OpenGraphics(h.Cell(), 2, h.Cell()), 0);
  d.SetClipWindow(0, 0, 639, 399);
  d.SetOrigin(0, 0);
  d.SetColor(12);
  d.Line(10, 10, 200, 60);
  d.LineRel(-50, 80);
  d.MoveTo(300, 20);
  d.MoveRel(5, 5);
  d.BoldLine(300, 30, 400, 90);
  d.BoldLineRel(20, -40);
  d.DashedLine(20, 200, 300, 210);
  d.DashedLineRel(0, 50);
  d.DrawOval(500, 100, 60, 30, 0);
  d.DrawOvalRel(10, 10, 20, 40, 1);
  d.DrawArc(100, 300, 150, 300, 100, 250, 20, 5);
  d.ThickLine(400, 300, 600, 350, 9, 0);
  d.ThickLineRel(-100, 30, 5, 1);
  d.SetColor(5);
  d.FillRect(450, 200, 520, 260);
  d.EraseRect(470, 210, 490, 230);
  d.InvertRect(440, 250, 540, 270);
  // Each dot grid is confined to a narrow window, and the full window is put back afterwards so
  // that later drawing is not cut off.
  d.SetClipWindow(0, 380, 639, 399);
  d.DotGridAt(8, 2, 1);
  d.SetClipWindow(600, 0, 639, 40);
  d.DotGrid(5);
  d.SetClipWindow(0, 0, 639, 399);
  d.SetCursorStyle(1, 10);
  d.SetCursor(1, 320, 200);
  d.SetCursor(0, 320, 200);
  d.SetCursorStyle(0, 0);
  d.SetCursor(1, 330, 210);
  d.SaveState();
  d.SetColor(3);
  d.RestoreState();
  // Colour 5 was current at SaveState, so RestoreState has to drop the 3 set in between.
  EXPECT_EQ(d.GetColor(), 5);
  d.NoOperation(1, 2, 3);
  // The fill covers exactly the saved rectangle, so RestoreRect has changed pixels to put back.
  d.SaveRect(0, 0, 63, 31);
  d.FillRect(0, 0, 63, 31);
  d.RestoreRect();
  d.SetXorMode();
  d.FillRect(100, 100, 200, 150);
  d.SetHighlightXorMode();
  // Overlaps the previous fill in columns 150 to 200 and rows 120 to 150, so highlight XOR also
  // meets pixels that plain XOR has already changed.
  d.FillRect(150, 120, 250, 170);
  d.SetNormalMode();
  d.SetScale(2);
  EXPECT_EQ(d.GetScale(), 2);
  d.Line(0, 0, 639, 399);
  d.SetScale(1);
  d.DrawText(h.LString("Hello"), 16, 64);
  d.DrawTextRel(h.LString("Rel"), 8, 0);
  d.DrawCText(10, h.CString("C text"), 16, 80);
  d.DrawCTextRel(3, h.CString("abcdef"), 8, 0);
  d.DrawTextSized(h.LString("Big"), 300, 380, 2);
  d.DrawTextSizedRel(h.LString("x"), 20, 0, 1);
  d.DrawCTextSized(20, h.CString("stroke"), 200, 160, 1);
  d.DrawCTextSizedRel(20, h.CString("more"), 10, 10, 2);
  // Little-endian words matching the script's pts: 0x86, 1 is 0x0186, or 390, which gives 10 390 5
  // 0 0 5.
  d.PlotPoints(3, h.Place({10, 0, 0x86, 1, 5, 0, 0, 0, 0, 0, 5, 0}));
  d.MoveTo(200, 200);
  d.PutImageRel(h.Place({0xF0, 0x0F, 0xAA, 0x55}), 4, 1, 0, 0, 7, 3, 1);
  d.ShowSignOn();
  // Named cells are taken in a fixed order and can be read afterwards. Calls to Cell inside one
  // argument list run in an order C++ leaves open.
  const FarPtr workBufferWord = h.Cell(), status = h.Cell();
  EXPECT_EQ(d.OpenBuffers(workBufferWord, 2, status), 0);
  // The cell receives only a segment; the work buffer starts at offset 0 of it.
  EXPECT_EQ(d.GetWorkBuffer(), (FarPtr{h.Word(workBufferWord), 0}));
  const FarPtr lastColumn = h.Cell(), lastRow = h.Cell(), band = h.Cell();
  d.GetScreenLimits(lastColumn, lastRow);
  // These are the last valid coordinates, not sizes: 639 and 399 for a 640 by 400 screen.
  EXPECT_EQ(h.Word(lastColumn), 639);
  EXPECT_EQ(h.Word(lastRow), 399);
  // Must stay the final call, because the test finds the runner's descriptor in the last line of
  // the script's log.
  d.DumpBand(0, 8, band);
  return band;
}

TEST(CppApi, typed_entries_draw_as_the_same_calls_played_from_a_script) {
  const ScriptOutcome expected = PlayForPlanes(kScript);
  ASSERT_EQ(expected.error, "");
  Caller h;
  const FarPtr descriptor = Draw(h);
  const std::vector<std::uint8_t> actual = h.planes();
  // Stops here on a size mismatch, since the loop below uses one index for both vectors.
  ASSERT_EQ(actual.size(), expected.planes.size());
  std::size_t differing = 0;
  // Counting the differing bytes gives one number on failure instead of a dump of the whole
  // planes.
  for (std::size_t i = 0; i < actual.size(); ++i) differing += actual[i] != expected.planes[i];
  EXPECT_EQ(differing, 0u);
  // The band descriptor, as the runner logged it, from the same place in the same caller block.
  std::string band;
  for (int i = 0; i < 6; ++i) {
    // Room for a space, two hex digits and the terminating zero.
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X",
                  h.driver.memory()[descriptor.segment * 16u + descriptor.offset + i]);
    band += hex;
  }
  // Compares what follows the first equals sign, including the space before each byte.
  EXPECT_EQ(expected.log.back().substr(expected.log.back().find('=') + 1), band);
}

TEST(CppApi, release_and_close_reach_their_entries) {
  // kScript ends with a newline, so the two added calls start on lines of their own.
  const ScriptOutcome expected =
      PlayForPlanes(std::string(kScript) + "ReleaseBuffers\nCloseGraphics\n");
  ASSERT_EQ(expected.error, "");
  Caller h;
  Draw(h);
  h.driver.ReleaseBuffers();
  EXPECT_EQ(h.driver.GetWorkBuffer(), (FarPtr{0, 0}));
  // Taken before CloseGraphics, so that the changes taken after it can be compared with those of
  // the drawing.
  const pc98drv::Changes drawn = h.driver.takeChanges();
  h.driver.CloseGraphics();
  EXPECT_EQ(h.planes(), expected.planes);
  EXPECT_EQ(h.driver.takeChanges().area, drawn.area);  // the clear undid just the drawing
}

// An emulator's services that record each request in order.
class RecordingServices : public pc98drv::Services {
 public:
  std::string log;
  // Requests of 0x8000 or more fail with DOS error 8, insufficient memory, and report 0x8000 as
  // the largest block. Smaller ones succeed at rising segments, one paragraph apart.
  pc98drv::DosResult dosAllocate(std::uint16_t n) override {
    log += "alloc " + std::to_string(n) + "; ";
    if (n >= 0x8000) return {true, 8, 0x8000};
    const std::uint16_t s = next;
    next = static_cast<std::uint16_t>(next + n + 1);
    return {false, s, 0};
  }
  pc98drv::DosResult dosFree(std::uint16_t s) override {
    log += "free " + std::to_string(s) + "; ";
    return {};
  }
  pc98drv::DosResult dosResize(std::uint16_t s, std::uint16_t n) override {
    log += "resize " + std::to_string(s) + " " + std::to_string(n) + "; ";
    return {false, s, 0};
  }
  void dosPrint(std::uint16_t ds, std::uint16_t dx) override {
    log += "print " + std::to_string(ds) + ":" + std::to_string(dx) + "; ";
  }
  // Only AH and the high byte of CX are logged, so "bios 66/192" means AH 66 with CH 0xC0.
  void displayBios(std::uint8_t ah, std::uint16_t, std::uint16_t cx, std::uint16_t) override {
    log += "bios " + std::to_string(ah) + "/" + std::to_string(cx >> 8) + "; ";
  }
  void portOut(std::uint16_t port, std::uint8_t value) override {
    log += "out " + std::to_string(port) + "=" + std::to_string(value) + "; ";
  }
  void interruptFlag(bool on) override { log += on ? "sti; " : "cli; "; }
  std::uint16_t next = 0x1000;
};

TEST(CppApi, every_service_of_the_emulator_is_called_with_the_drivers_inputs) {
  std::vector<std::uint8_t> ram(pc98drv::kMemorySize);
  RecordingServices services;
  pc98drv::Driver d(ram, services);
  d.loadImage(pc98drv::BuildImage(), 0x9000);
  // The driver works directly in the caller's memory, not in a copy, so the test can plant and
  // read bytes through ram.
  EXPECT_EQ(d.memory().data(), ram.data());
  ram[0x0806] = 0x5B;  // a loud caller's magic at 0080:0006
  ram[0x0807] = 0xA5;
  EXPECT_EQ(d.InitDriver({0x0080, 0}), 1205);
  // 36864 is the load segment 0x9000, and the size asked for, 1205, is also what InitDriver
  // returns.
  EXPECT_EQ(services.log, "resize 36864 1205; print 36864:7; ");
  services.log.clear();
  d.OpenGraphics({0x0080, 0x20}, 1, {0x0080, 0x22});
  // 65280 is refused. 31742 is granted at 0x1000, which is 4096, so the next block starts at 4096
  // + 31742 + 1 = 35839. The first block is freed again before the display calls begin.
  EXPECT_EQ(services.log,
            "alloc 65280; alloc 31742; alloc 1024; free 4096; cli; sti; "
            "bios 65/0; bios 18/0; bios 64/0; bios 66/192; bios 67/0; bios 74/6; out 106=1; "
            "cli; sti; ");
  services.log.clear();
  d.CloseGraphics();
  // 35839 is the 1024-paragraph block, the one still held from OpenGraphics.
  EXPECT_EQ(services.log, "bios 18/0; bios 12/0; bios 17/0; free 35839; ");
}

TEST(CppApi, base_services_behave_as_a_platform_without_them) {
  std::vector<std::uint8_t> ram(pc98drv::kMemorySize);
  pc98drv::Services none;
  pc98drv::Driver d(ram, none);
  d.loadImage(pc98drv::BuildImage(), 0x9000);
  // A value other than 0 or 8 in the status cell at 0080:0022 shows that OpenGraphics really
  // writes it.
  ram[0x0822] = 0xEE;
  d.OpenGraphics({0x0080, 0x20}, 1, {0x0080, 0x22});
  EXPECT_EQ(ram[0x0822], 8);  // no memory for the work buffer
  EXPECT_THROW(d.allocateBlock(1), pc98drv::Failure);
}

TEST(CppApi, misuse_throws_and_a_bad_trap_is_a_value) {
  pc98drv::Driver d;
  // A plain try block, because both the error code and the message are checked.
  try {
    d.SetColor(1);
    ADD_FAILURE() << "an entry ran without an image";
  } catch (const pc98drv::Failure& e) {
    EXPECT_EQ(e.error(), pc98drv::Error::NoImage);
    EXPECT_STREQ(e.what(), "no driver image loaded");
  }
  std::vector<std::uint8_t> small(pc98drv::kMemorySize - 16);
  EXPECT_THROW(pc98drv::Driver{small}, pc98drv::Failure);
  const std::vector<std::uint8_t> junk(1024, 0);
  EXPECT_THROW(pc98drv::ImageParagraphs(junk), pc98drv::Failure);
  EXPECT_THROW(d.loadImage(junk, 0x5000), pc98drv::Failure);

  // Loading works on the same driver whose previous load was rejected.
  d.loadImage(pc98drv::BuildImage(), 0x5000);
  pc98drv::Registers r = {};
  // The image sits at segment 0x5000, so this address is no entry. The trap reports that as a
  // return value and leaves ip as it was.
  r.cs = 0x1234;
  r.ip = 0x0010;
  EXPECT_EQ(d.trap(r), pc98drv::Error::NotAnEntry);
  EXPECT_EQ(r.ip, 0x0010);
  // Ten bytes suit the 10 by 1 strip at one byte a pixel, but are far too few for the whole screen
  // that a null rectangle asks for.
  std::vector<std::uint8_t> pixels(10);
  EXPECT_THROW(d.readScreen(pc98drv::PixelFormat::Codes, nullptr, pixels), pc98drv::Failure);
  const pc98drv::Rect strip{0, 0, 10, 1};
  d.readScreen(pc98drv::PixelFormat::Codes, &strip, pixels);
  EXPECT_EQ(pixels, std::vector<std::uint8_t>(10, 0));
  const std::uint16_t words[] = {1, 2};
  // Two words are the wrong argument count for entry 8, while entry 9 below takes none.
  EXPECT_THROW(d.call(8, words), pc98drv::Failure);
  EXPECT_EQ(d.call(9, {}), 1u);  // GetScale at load
}

TEST(CppApi, drivers_move_and_stay_independent) {
  pc98drv::Driver a;
  a.loadImage(pc98drv::BuildImage(), 0x5000);
  a.SetColor(9);
  pc98drv::Driver b = std::move(a);
  EXPECT_EQ(b.GetColor(), 9);
  pc98drv::Driver c;
  c.loadImage(pc98drv::BuildImage(), 0x5000);
  c.SetColor(2);
  // Assigning over a loaded driver replaces its state: colour 9 arrives from b and the 2 set on c
  // is gone.
  c = std::move(b);
  EXPECT_EQ(c.GetColor(), 9);
  EXPECT_NE(c.memory().data(), nullptr);
  const pc98drv::Version v = pc98drv::LibraryVersion();
  // Checks that the version the library reports is the one in the header the test was compiled
  // with.
  EXPECT_EQ(PC98DRV_MAKE_VERSION(v.major, v.minor, v.patch), PC98DRV_VERSION);
}

TEST(CppApi, screen_as_rgba_goes_through_the_power_on_palette) {
  Caller h;
  h.driver.OpenGraphics(h.Cell(), 1, h.Cell());
  h.driver.SetClipWindow(0, 0, 639, 399);
  for (std::uint16_t color = 0; color < 16; ++color) {  // colour x shows code ColorCodeTable[x]
    h.driver.SetColor(color);
    // Both corners are inclusive, so equal corners paint one pixel: colour x lands in column x of
    // row 0.
    h.driver.FillRect(static_cast<std::int16_t>(color), 0, static_cast<std::int16_t>(color), 0);
  }
  const std::vector<std::uint8_t> rgba = h.driver.screen(pc98drv::PixelFormat::Rgba);
  std::string row;
  for (int x = 0; x < 16; ++x) {
    char px[8];
    std::snprintf(px, sizeof px, "%02X%02X%02X ", rgba[4 * x], rgba[4 * x + 1], rgba[4 * x + 2]);
    row += px;
    EXPECT_EQ(rgba[4 * x + 3], 0xFF);
  }
  EXPECT_EQ(row,
            "000000 000077 007700 007777 770000 770077 777700 444444 777777 0000FF 00FF00 "
            "00FFFF FF0000 FF00FF FFFF00 FFFFFF ");
  // The same pixels as native 0x00RRGGBB words through a palette of the caller's, 8 bits a gun.
  pc98drv::Palette gray = {8, {}};
  // Gives each code its own gray that is not zero: code 0 is 1 and code 15 is 241. A pixel left
  // unwritten would therefore stand out.
  for (int c = 0; c < 16; ++c)
    gray.rgb[c][0] = gray.rgb[c][1] = gray.rgb[c][2] = static_cast<std::uint8_t>(16 * c + 1);
  std::vector<std::uint8_t> words(16 * 4);
  const pc98drv::Rect strip{0, 0, 16, 1};
  h.driver.readPixels(pc98drv::PixelFormat::Xrgb8888, &gray, &strip, words);
  const std::vector<std::uint8_t> codes = h.driver.screen(pc98drv::PixelFormat::Codes);
  for (int x = 0; x < 16; ++x) {
    std::uint32_t word = 0;
    // Copying the bytes reads the word in the machine's own byte order without relying on the
    // buffer's alignment.
    std::memcpy(&word, words.data() + 4 * x, 4);
    // Multiplying by 0x010101 repeats the gray in all three guns and leaves the top byte zero:
    // code 3 gives 49, or 0x31, and so 0x00313131.
    EXPECT_EQ(word, (16u * codes[x] + 1) * 0x010101u) << "pixel " << x;
  }
}

}  // namespace
}  // namespace pc98drv::internal::test
