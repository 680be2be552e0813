#include "script/runner.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "caller/session.h"
#include "command/run_command.h"
#include "display/buffers.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

// A call path that records what reaches it and answers with fixed registers, so the runner's own
// part (placing bytes, pushing, logging) is seen apart from any driver.
class RecordingPath : public CallPath {
 public:
  explicit RecordingPath(Memory& memory) : memory_(memory) {}
  struct Call {
    int index;
    std::vector<PushedArg> args;
    std::vector<std::vector<u8>> farBytes;  // the first 16 bytes behind each far argument
  };
  // Init shares the order list with the calls as -1, because separate lists could not show which
  // came first.
  Result<u16> init(u16 magic) override {
    inits.push_back(magic);
    order.push_back(-1);
    return u16{0x40};
  }
  // The order of steps matters: the far bytes are copied before anything is written, so they show
  // what the runner supplied and not this path's own AB bytes.
  Result<CallOutcome> call(int index, std::span<const PushedArg> args) override {
    Call c{index, {args.begin(), args.end()}, {}};
    for (const PushedArg& a : args) {
      std::vector<u8> bytes;
      // The far test sits in the loop condition so that a plain word still adds an empty vector,
      // which keeps farBytes in step with args. The offset wraps within its segment.
      for (u16 i = 0; a.far && i < 16; ++i) {
        bytes.push_back(
            memory_.load8(static_cast<u16>(a.value >> 16), static_cast<u16>(a.value + i)));
      }
      c.farBytes.push_back(bytes);
    }
    calls.push_back(std::move(c));
    order.push_back(index);
    // The failing call has already been recorded, so tests can count it among the calls that
    // arrived.
    if (index == failOn) return Error{"the walk left the image"};
    // Writes what an entry would write through its output arguments: 1, 2 and 6 bytes of AB.
    for (std::size_t k = 0; writes && k < args.size(); ++k) {
      // For "OpenGraphics * 2 *" this gives 2 bytes for the first argument and 1 for the third. A
      // count of 0 writes nothing.
      const int n = OutputBytes(Entry(index).args[k]);
      for (int i = 0; i < n; ++i) {
        memory_.store8(static_cast<u16>(args[k].value >> 16), static_cast<u16>(args[k].value + i),
                       0xAB);
      }
    }
    return CallOutcome{ax, dx};
  }
  std::vector<u16> inits;
  std::vector<int> order;  // -1 for init, else the entry index
  std::vector<Call> calls;
  // The default of -1 fails no call; a test sets it to an entry index.
  int failOn = -1;
  bool writes = true;
  u16 ax = 0, dx = 0;

 private:
  Memory& memory_;
};

struct RunnerTest : ::testing::Test {
  // The path and the target both refer to this memory, so it must be declared before them.
  Memory memory;
  RecordingPath path{memory};
  // Scratch starts at 2000:0100 and ends at offset 0x1000, which leaves 0xF00 = 3,840 bytes.
  RunTarget target{path, memory, {0x2000, 0x0100, 0x1000}};
  std::vector<std::string> log;

  // A parse error is returned the same way as a run error. The log is not cleared, so a second
  // play in one test adds to it.
  Result<Ok> play(const char* text) {
    Result<Script> script = ParseScript(text, "t.calls");
    if (!script) return script.error();
    return PlayScript(*script, target, log);
  }
};

TEST_F(RunnerTest, default_init_comes_first_unless_the_script_begins_with_init) {
  // Here init is the second statement, so the default magic is still sent first and the script's
  // own init follows as a second one.
  ASSERT_TRUE(play("SetColor 3\ninit 0x1234\n").ok());
  EXPECT_EQ(path.order, (std::vector<int>{-1, test::EntryIndex("SetColor"), -1}));
  EXPECT_EQ(path.inits, (std::vector<u16>{kDefaultCallerMagic, 0x1234}));
  path.inits.clear();
  // A comment is no statement, so this init counts as the beginning and no default is sent.
  ASSERT_TRUE(play("# comment first\ninit 7\nSetColor 3\n").ok());
  EXPECT_EQ(path.inits, (std::vector<u16>{7}));
  path.inits.clear();
  ASSERT_TRUE(play("").ok());
  EXPECT_EQ(path.inits, (std::vector<u16>{kDefaultCallerMagic}));
  // Init answers 0x40, yet that value is not logged.
  EXPECT_TRUE(log.empty());
}

TEST_F(RunnerTest, arguments_are_pushed_as_written_and_placed_bytes_reach_the_entry) {
  ASSERT_TRUE(play("data img 0xAA 0x55 \"z\"\n"
                   "PutImageRel @img -1 0x8000 3 4 5 6 0x1FF\n"
                   "DrawTextRel \"hi\" 1 2\n"
                   "DrawCText 9 \"ok\" 1 2\n"
                   "PlotPoints 1 E000:0010\n")
                  .ok());
  ASSERT_EQ(path.calls.size(), 4u);
  const RecordingPath::Call& image = path.calls[0];
  EXPECT_EQ(image.index, test::EntryIndex("PutImageRel"));
  ASSERT_EQ(image.args.size(), 8u);
  EXPECT_TRUE(image.args[0].far);
  // Only the segment is checked, which leaves the runner free to choose the offset.
  EXPECT_EQ(image.args[0].value >> 16, 0x2000u);
  EXPECT_EQ(std::vector<u8>(image.farBytes[0].begin(), image.farBytes[0].begin() + 3),
            (std::vector<u8>{0xAA, 0x55, 'z'}));
  EXPECT_FALSE(image.args[1].far);
  EXPECT_EQ(image.args[1].value, 0xFFFFu);
  EXPECT_EQ(image.args[2].value, 0x8000u);
  EXPECT_EQ(image.args[7].value,
            0x01FFu);  // the word is pushed whole; the entry takes its low byte
  // The literal for this entry arrives with its length byte, 2, in front.
  EXPECT_EQ(
      std::vector<u8>(path.calls[1].farBytes[0].begin(), path.calls[1].farBytes[0].begin() + 3),
      (std::vector<u8>{2, 'h', 'i'}));
  // This entry's text has no length byte but a closing zero.
  EXPECT_EQ(
      std::vector<u8>(path.calls[2].farBytes[1].begin(), path.calls[2].farBytes[1].begin() + 3),
      (std::vector<u8>{'o', 'k', 0}));
  // An address written in the script is passed on unchanged, and nothing is placed for it.
  EXPECT_EQ(path.calls[3].args[1].value, 0xE0000010u);
  EXPECT_TRUE(log.empty());  // no results, no cells
}

TEST_F(RunnerTest, results_and_cells_log_in_order_with_the_bytes_of_their_kind) {
  path.ax = 0xF00F;
  path.dx = 0x9ABC;
  ASSERT_TRUE(play("GetScale\n"
                   "GetColor\n"
                   "GetWorkBuffer\n"
                   "OpenGraphics * 2 *\n"
                   "DumpBand 0 8 *\n"
                   "DrawText * 0 0\n"
                   "PlotPoints 0 *\n"
                   "data st 0x11\n"
                   "OpenBuffers * 1 @st\n")
                  .ok());
  // 0xF00F is 61455 as a word, 15 as a low byte, and the offset half of the DX:AX address.
  // DumpBand has no result line. A cell whose argument returns no bytes still logs an empty line.
  // The third argument of OpenBuffers is a named block, not a cell, so it logs nothing.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "1: GetScale = 61455",
                     "2: GetColor = 15",
                     "3: GetWorkBuffer = 9ABC:F00F",
                     "4: OpenGraphics = 61455",
                     "4: OpenGraphics arg1 = AB AB",
                     "4: OpenGraphics arg3 = AB",
                     "5: DumpBand arg3 = AB AB AB AB AB AB",
                     "6: DrawText arg1 =",
                     "7: PlotPoints arg2 =",
                     "9: OpenBuffers = 61455",
                     "9: OpenBuffers arg1 = AB AB",
                 }));
  // Every cell starts as 16 zero bytes, even where an earlier call's cell was written.
  for (std::size_t c = 3; c < 7; ++c) {
    // Calls 3 to 6 are those whose far arguments are all cells. OpenBuffers is left out because
    // its block starts with 0x11.
    for (std::size_t k = 0; k < path.calls[c].args.size(); ++k) {
      if (path.calls[c].args[k].far) {
        EXPECT_EQ(path.calls[c].farBytes[k], std::vector<u8>(16, 0));
      }
    }
  }
}

TEST_F(RunnerTest, cells_log_their_bytes_whether_or_not_the_entry_wrote_them) {
  // With no writes from the path, the zeros below can come only from the runner's fresh cells.
  path.writes = false;
  ASSERT_TRUE(play("OpenGraphics * 2 *\nDumpBand 0 8 *\n").ok());
  EXPECT_EQ(log, (std::vector<std::string>{"1: OpenGraphics = 0", "1: OpenGraphics arg1 = 00 00",
                                           "1: OpenGraphics arg3 = 00",
                                           "2: DumpBand arg3 = 00 00 00 00 00 00"}));
}

TEST(RunnerSessionTest, native_session_logs_what_the_driver_wrote) {
  Result<PlayedScript> played = PlayScriptText(
      "OpenGraphics * 2 *\n"
      "GetWorkBuffer\n"
      "GetScreenLimits * *\n"
      "SetColor 2\n"
      "GetColor\n"
      "GetScale\n",
      "t.calls");
  ASSERT_TRUE(played.ok()) << played.error().text();
  ASSERT_FALSE(played->failure) << played->failure->text();
  const u16 wb = played->session->driver().limits.workBuffer.segment;
  // A zero segment would log as 00 00, which looks the same as a cell nobody wrote.
  ASSERT_NE(wb, 0);
  char seg[8], bytes[8];
  std::snprintf(seg, sizeof seg, "%04X", wb);
  // The cell holds the segment as a word in memory, low byte first. The limits follow the same
  // order: 7F 02 is 0x027F = 639 and 8F 01 is 399.
  std::snprintf(bytes, sizeof bytes, "%02X %02X", wb & 0xFF, wb >> 8);
  EXPECT_EQ(played->log, (std::vector<std::string>{
                             "1: OpenGraphics = 0",
                             std::string("1: OpenGraphics arg1 = ") + bytes,
                             "1: OpenGraphics arg3 = 00",
                             std::string("2: GetWorkBuffer = ") + seg + ":0000",
                             "3: GetScreenLimits arg1 = 7F 02",
                             "3: GetScreenLimits arg2 = 8F 01",
                             "5: GetColor = 2",
                             "6: GetScale = 1",
                         }));
}

TEST_F(RunnerTest, a_failed_call_stops_the_run_at_its_line_and_keeps_the_earlier_lines) {
  path.failOn = test::EntryIndex("GetScale");
  const Result<Ok> r = play("GetColor\nGetScale\nGetColor\n");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "t.calls:2: error: GetScale: the walk left the image");
  EXPECT_EQ(log, (std::vector<std::string>{"1: GetColor = 0"}));
  // The second call reached the path and failed there; the third was never sent.
  EXPECT_EQ(path.calls.size(), 2u);
}

TEST_F(RunnerTest, a_string_longer_than_the_scratch_area_stops_before_any_call) {
  // 65,540 bytes would wrap a 16-bit size to 4 and pass a check done in 16 bits.
  const std::string text = "SetColor 1\nPlotPoints 1 \"" + std::string(65540, 'x') + "\"\n";
  const Result<Ok> r = play(text.c_str());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().line, 2);
  // An empty order list means that not even the default init went out.
  EXPECT_TRUE(path.order.empty());
}

TEST_F(RunnerTest, data_that_does_not_fit_the_scratch_area_stops_before_any_call) {
  // 3,840 bytes of scratch: two blocks of 2,000 bytes do not fit.
  std::string text = "SetColor 1\n";
  for (const char* name : {"a", "b"}) {
    text += std::string("data ") + name;
    for (int i = 0; i < 2000; ++i) text += " 1";
    text += "\n";
  }
  const Result<Ok> r = play(text.c_str());
  ASSERT_FALSE(r.ok());
  // The first block fits alone; with the second the need is 4,000 bytes, so the error names the
  // second block's line.
  EXPECT_EQ(r.error().line, 3);
  EXPECT_TRUE(path.order.empty());
}

}  // namespace
}  // namespace pc98drv::internal
