// The real-mode image: its MZ container and head as DOS and a caller see them, the hand-shake and
// the far entries run as real code on the emulated processor, and the refusal on an 8086 or 286.
#include "realmode/real_mode_image.h"

#include <gtest/gtest.h>
#include <pc98drv/pc98drv.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "command/run_command.h"
#include "cpu/cpu_call_path.h"
#include "entries/entry_table.h"
#include "entries/init_driver.h"
#include "executable/loader.h"
#include "script/recorder.h"
#include "script/trace.h"

namespace pc98drv::internal {
namespace {

u16 Get16(const std::vector<u8>& v, std::size_t at) {
  return static_cast<u16>(v[at] | v[at + 1] << 8);
}

struct RealModeImageTest : ::testing::Test {
  std::vector<u8> image = BuildRealModeDriverImage();
  std::unique_ptr<Session> session = std::move(Session::Create(image, "real.exe").value());
  std::unique_ptr<CpuCallPath> cpu = std::move(CpuCallPath::Create(*session).value());

  u16 param(u16 field) const {
    return session->memory().load16(session->callerSegment(),
                                    static_cast<u16>(kCallerParamBlock + field));
  }
};

TEST_F(RealModeImageTest, mz_relocates_exactly_the_segment_words_and_asks_for_the_resident_size) {
  const ImageHead& head = session->head();
  ASSERT_EQ(head.kind, ImageKind::RealMode);
  const RealModeSegments parts = RealModeParts();
  const u16 codeParagraphs = static_cast<u16>((parts.code.size() + 15) / 16);
  EXPECT_EQ(head.codeParagraphs, codeParagraphs);
  EXPECT_EQ(head.dataBytes, (parts.data.size() + 15) & ~std::size_t{15});
  EXPECT_EQ(head.residentParagraphs, head.dataBytes / 16 + 2 + codeParagraphs);
  // The block DOS gives the image is the resident size: the load image and two paragraphs.
  EXPECT_EQ(head.loadParagraphs + head.minExtraParagraphs, head.residentParagraphs);
  std::vector<u16> relocated;
  for (const FarPtr& r : head.relocations) {
    EXPECT_EQ(r.segment, 0);
    relocated.push_back(r.offset);
  }
  std::vector<u16> expected(parts.segmentWords.begin(), parts.segmentWords.end());
  EXPECT_EQ(relocated, expected);
  // The DriverName segment word, and every other one: a segment of the image, which is only
  // the data segment (the code needs none, it reads CS).
  EXPECT_NE(std::find(expected.begin(), expected.end(), kDriverNamePointer + 2), expected.end());
  for (const u16 at : expected) EXPECT_EQ(Get16(image, kMzHeaderBytes + at), codeParagraphs);
  // Loaded, each holds the data segment as placed.
  for (const u16 at : expected) {
    EXPECT_EQ(session->memory().load16(session->loadSegment(), at),
              session->loadSegment() + codeParagraphs);
  }
  EXPECT_EQ(head.driverName, "NEC 9801 Graphics  640x400  16 Color");
  EXPECT_EQ(head.versionText, "   V4.02   12-FEB-91");
}

// No byte pair of the image's code and data is the trap instruction: nothing in it needs an
// emulator that answers int F1h.
TEST_F(RealModeImageTest, image_holds_no_int_f1h) {
  const std::vector<u8> trap = {0xCD, kTrapVector};
  EXPECT_EQ(std::search(image.begin() + kMzHeaderBytes, image.end(), trap.begin(), trap.end()),
            image.end());
}

TEST_F(RealModeImageTest, handshake_runs_as_real_code_for_each_kind_of_caller) {
  struct Case {
    u16 magic;
    bool countWritten;
    bool dosAsked;
  };
  for (const Case c :
       {Case{kMagicQuiet, true, false}, Case{kMagicLoud, true, true}, Case{0x0000, false, true}}) {
    SCOPED_TRACE(c.magic);
    session->memory().store16(session->callerSegment(), kCallerParamBlock + kParamColorCount,
                              0x5555);
    PlatformTrace trace(session->machine());
    Result<u16> r = cpu->init(c.magic);
    ASSERT_TRUE(r) << r.error().text();
    trace.take(1, "init");
    EXPECT_EQ(*r, session->head().residentParagraphs);
    EXPECT_EQ(param(kParamDriverCode), 13);
    EXPECT_EQ(param(kParamEntryTableOff), kEntryTableOffset);
    EXPECT_EQ(param(kParamEntryTableSeg), session->loadSegment());
    EXPECT_EQ(param(kParamColorCount), c.countWritten ? 16 : 0x5555);
    char resize[64];
    std::snprintf(resize, sizeof resize, "1: init: int 21h AH=4A ES=%04X BX=%04X -> CF=0 AX=%04X",
                  session->loadSegment(), session->head().residentParagraphs,
                  session->loadSegment());
    char print[64];
    std::snprintf(print, sizeof print, "1: init: int 21h AH=09 DS:DX=%04X:0007 -> AL=24",
                  session->loadSegment());
    const std::vector<std::string> none, both = {resize, print};
    EXPECT_EQ(trace.lines(), c.dosAsked ? both : none);
    EXPECT_EQ(cpu->cpu().stats().traps, 0u);
  }
}

// Each entry removes its own argument bytes and keeps the caller's DS, BP and SS:SP (CpuCallPath
// checks DS and BP); a far result comes in DX:AX, a byte in AL.
TEST_F(RealModeImageTest, entries_remove_their_bytes_and_return_by_result_kind) {
  ASSERT_TRUE(cpu->init(kMagicQuiet));
  for (const EntryInfo& e : Entries()) {
    SCOPED_TRACE(e.name);
    std::vector<PushedArg> args;
    for (int k = 0; k < e.argCount; ++k) {
      // Far addresses into the caller's scratch area; words that draw nothing anywhere.
      const FarPtr cell = session->callerAlloc(16);
      args.push_back(IsFar(e.args[k]) ? PushedArg{u32{cell.segment} << 16 | cell.offset, true}
                                      : PushedArg{0, false});
    }
    Result<CallOutcome> r = cpu->call(e.index, args);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->bytesRemoved(), e.bytes);
    EXPECT_EQ(r->spAfter, r->spBefore);
  }
}

TEST_F(RealModeImageTest, state_entries_keep_their_values_between_calls) {
  ASSERT_TRUE(cpu->init(kMagicQuiet));
  const int setColor = FindEntry("SetColor")->index, getColor = FindEntry("GetColor")->index;
  for (const u16 color : {0x0003, 0x010C}) {
    ASSERT_TRUE(cpu->call(setColor, {PushedArg{color, false}}));
    Result<CallOutcome> r = cpu->call(getColor, {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ax & 0xFF, color & 0xFF);
  }
  Result<CallOutcome> w = cpu->call(FindEntry("GetWorkBuffer")->index, {});
  ASSERT_TRUE(w);
  EXPECT_EQ(w->dx, 0);  // none before OpenGraphics, as DX:AX
  EXPECT_EQ(w->ax, 0);
}

// On an 8086 or V30 (FLAGS bits 12-15 always set) or a 286 in real mode (always clear) the
// hand-shake says no driver: driverCode 0, colorCount 0 where asked for, result 0, and nothing
// asked of DOS; the table it hands out is every entry's return stub, so a program that calls
// anyway loses no stack and nothing is drawn.
TEST_F(RealModeImageTest, older_processors_get_no_driver) {
  for (const auto model : {EmulatedCpu::FlagsModel::I8086, EmulatedCpu::FlagsModel::I286}) {
    for (const u16 magic : {kMagicQuiet, kMagicLoud, u16{0}}) {
      SCOPED_TRACE(testing::Message() << "model " << static_cast<int>(model) << " magic " << magic);
      auto fresh = std::move(Session::Create(image, "real.exe").value());
      auto path = std::move(CpuCallPath::Create(*fresh).value());
      ASSERT_TRUE(path->cpu().setFlagsModel(model));
      const u16 caller = fresh->callerSegment();
      fresh->memory().store16(caller, kCallerParamBlock + kParamDriverCode, 0x5555);
      fresh->memory().store16(caller, kCallerParamBlock + kParamColorCount, 0x5555);
      PlatformTrace trace(fresh->machine());
      Result<u16> r = path->init(magic);
      ASSERT_TRUE(r) << r.error().text();
      trace.take(1, "init");
      EXPECT_EQ(*r, 0);
      EXPECT_EQ(fresh->memory().load16(caller, kCallerParamBlock + kParamDriverCode), 0);
      EXPECT_EQ(fresh->memory().load16(caller, kCallerParamBlock + kParamColorCount),
                magic == 0 ? 0x5555 : 0);
      EXPECT_TRUE(trace.lines().empty());
      const std::vector<u8> planes(fresh->memory().data() + 0xA8000,
                                   fresh->memory().data() + 0xC0000);
      for (const EntryInfo& e : Entries()) {
        EXPECT_EQ(path->entryAddress(e.index).offset, ReturnStubOffset(e.bytes)) << e.name;
        std::vector<PushedArg> args;
        for (int k = 0; k < e.argCount; ++k) args.push_back({1, IsFar(e.args[k])});
        Result<CallOutcome> c = path->call(e.index, args);
        ASSERT_TRUE(c) << c.error().text();
        EXPECT_EQ(c->spAfter, c->spBefore) << e.name;
      }
      trace.take(2, "entries");
      EXPECT_TRUE(trace.lines().empty());
      EXPECT_TRUE(std::equal(planes.begin(), planes.end(), fresh->memory().data() + 0xA8000));
    }
  }
}

// The routes that answer the trap image's int F1h refuse the real-mode image with a reason:
// the C interface's load and attach, and `run` without --cpu (and --record, which records
// what the trap image's driver receives).
TEST_F(RealModeImageTest, trap_routes_refuse_it) {
  Machine machine;
  const u16 segment = 0x2000;
  Result<ImageHead> loaded = LoadImage(image, "real.exe", machine.memory, segment);
  ASSERT_TRUE(loaded);
  Result<Ok> attached = CheckPlacedImage(machine.memory, segment);
  ASSERT_FALSE(attached);
  EXPECT_EQ(attached.error().message, kRealModeRefusal);

  pc98drv_driver* driver = nullptr;
  ASSERT_EQ(pc98drv_create(nullptr, 0, nullptr, &driver), PC98DRV_OK);
  EXPECT_EQ(pc98drv_load_image(driver, image.data(), image.size(), segment),
            PC98DRV_ERROR_BAD_IMAGE);
  uint16_t paragraphs = 0;
  EXPECT_EQ(pc98drv_image_paragraphs(image.data(), image.size(), &paragraphs), PC98DRV_OK);
  EXPECT_EQ(paragraphs, session->head().residentParagraphs);
  pc98drv_destroy(driver);

  const std::string file = (std::filesystem::path(PC98DRV_BINARY_DIR) / "test-output" /
                            ("refused-" + std::to_string(getpid()) + ".exe"))
                               .string();
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  Result<PlayedScript> native = PlayScriptText("MoveTo 1 2\n", "s.calls", CallRoute::Native, file);
  ASSERT_FALSE(native);
  EXPECT_EQ(native.error().text(), file + ": error: " + std::string(kRealModeRefusal));
  CallRecorder recorder;
  Result<PlayedScript> recorded =
      PlayScriptText("MoveTo 1 2\n", "s.calls", CallRoute::Cpu, file, &recorder);
  EXPECT_FALSE(recorded);
  Result<PlayedScript> played = PlayScriptText("MoveTo 1 2\n", "s.calls", CallRoute::Cpu, file);
  EXPECT_TRUE(played && !played->failure);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace pc98drv::internal
