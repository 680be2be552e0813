/*
 * Checks the text form of what a script asks of the platform: DOS and BIOS interrupts, port
 * writes, cli and sti. A helper plays a script on a fresh session with a trace on that session's
 * machine, and the text is compared in full. Other checks feed single requests to the formatters,
 * compare the traces of the example scripts over both call routes, and follow the work buffer's
 * address from the driver into a script argument.
 */
#include "script/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "caller/session.h"
#include "command/run_command.h"
#include "display/screen.h"
#include "executable/loader.h"
#include "script/runner.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

// The trace as a program without the command gets it: a session, the runner and the trace.
std::string TraceOf(const std::string& text) {
  auto session = Session::CreateBuiltIn();
  Result<Script> script = ParseScript(text, "t.calls");
  EXPECT_TRUE(script.ok()) << script.error().text();
  // The trace must exist on this machine before PlayScript runs, because the callback below calls
  // take on it; the line and name passed there match the prefix of the trace lines, such as "4:
  // SetXorMode: ".
  PlatformTrace trace(session->machine());
  std::vector<std::string> log;
  const Result<Ok> played =
      PlayScript(*script, TargetOf(*session), log,
                 [&](int line, std::string_view name) { trace.take(line, name); });
  EXPECT_TRUE(played.ok()) << played.error().text();
  return trace.text();
}

TEST(PlatformTrace, lists_every_platform_request_in_order_with_its_script_line) {
  // Sizes count paragraphs of 16 bytes. The probe for FF00 fails and reports 8A48 free; the spacer
  // takes 8A48 - 0400 - 2 = 8646. It starts at 15B8, so the next block lands at 15B8 + 8646 + 1 =
  // 9BFF, one paragraph being the DOS block header. CloseGraphics must free that same 9BFF.
  // SetColor leaves no entry, yet later calls keep their own script line numbers.
  EXPECT_EQ(TraceOf("init 0x1234\n"
                    "OpenGraphics * 1 *\n"
                    "SetColor 4        # nothing of the platform\n"
                    "SetXorMode\n"
                    "CloseGraphics\n"),
            "# pc98drv platform trace, format 1\n"
            "1: init: int 21h AH=4A ES=1102 BX=04B5 -> CF=0 AX=1102\n"
            "1: init: int 21h AH=09 DS:DX=1102:0007 -> AL=24\n"
            // The work buffer at the top of memory: probe, spacer, block, spacer freed.
            "2: OpenGraphics: int 21h AH=48 BX=FF00 -> CF=1 AX=0008 BX=8A48\n"
            "2: OpenGraphics: int 21h AH=48 BX=8646 -> CF=0 AX=15B8\n"
            "2: OpenGraphics: int 21h AH=48 BX=0400 -> CF=0 AX=9BFF\n"
            "2: OpenGraphics: int 21h AH=49 ES=15B8 -> CF=0 AX=0000\n"
            "2: OpenGraphics: cli\n"
            "2: OpenGraphics: sti\n"
            "2: OpenGraphics: int 18h AH=41\n"
            "2: OpenGraphics: int 18h AH=12\n"
            "2: OpenGraphics: int 18h AH=40\n"
            "2: OpenGraphics: int 18h AH=42 CH=C0\n"
            "2: OpenGraphics: int 18h AH=43 DS:BX=146D:0040\n"
            "2: OpenGraphics: int 18h AH=4A CH=06\n"
            "2: OpenGraphics: out 6Ah, 01h\n"
            "2: OpenGraphics: cli\n"
            "2: OpenGraphics: sti\n"
            "4: SetXorMode: cli\n"
            "4: SetXorMode: sti\n"
            "5: CloseGraphics: int 18h AH=12\n"
            "5: CloseGraphics: int 18h AH=0C\n"
            "5: CloseGraphics: int 18h AH=11\n"
            "5: CloseGraphics: int 21h AH=49 ES=9BFF -> CF=0 AX=0000\n");
}

TEST(PlatformTrace, failing_requests_show_their_error_and_largest_size) {
  // The fields are AH, CH, DS and BX, and AH decides which are printed: 43 joins DS and BX into a
  // pointer, 0D leaves them out even when they are set, and 21 shows all three.
  EXPECT_EQ(BiosCallText({0x43, 0, 0x146D, 0x0040}), "int 18h AH=43 DS:BX=146D:0040");
  EXPECT_EQ(BiosCallText({0x0D, 0x12, 0x3456, 0x789A}), "int 18h AH=0D");
  EXPECT_EQ(BiosCallText({0x21, 0x12, 0x3456, 0x789A}), "int 18h AH=21 BX=789A CH=12 DS=3456");
  // A failed 48 or 4A prints the returned BX, even when it is 0; a failed 49 prints AX alone.
  EXPECT_EQ(DosRequestText({0x48, 0xFF00, 0, {true, 8, 0x1234}}),
            "int 21h AH=48 BX=FF00 -> CF=1 AX=0008 BX=1234");
  EXPECT_EQ(DosRequestText({0x4A, 0x04B5, 0x2000, {true, 9, 0}}),
            "int 21h AH=4A ES=2000 BX=04B5 -> CF=1 AX=0009 BX=0000");
  EXPECT_EQ(DosRequestText({0x49, 0, 0x2000, {true, 9, 0}}),
            "int 21h AH=49 ES=2000 -> CF=1 AX=0009");
  EXPECT_EQ(PortWriteText({0x6A, 0x01}), "out 6Ah, 01h");
}

std::vector<std::string> ExampleScripts() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(PC98DRV_SOURCE_DIR) / "examples")) {
    if (e.path().extension() == ".calls") names.push_back(e.path().string());
  }
  // directory_iterator promises no order, so sorting keeps runs comparable between machines.
  std::sort(names.begin(), names.end());
  return names;
}

// Both call routes reach the same machine model, so they must ask the same of it.
TEST(PlatformTrace, every_example_traces_the_same_through_the_emulated_cpu) {
  const std::vector<std::string> scripts = ExampleScripts();
  ASSERT_FALSE(scripts.empty());
  for (const std::string& path : scripts) {
    Result<std::vector<u8>> bytes = ReadFile(path);
    ASSERT_TRUE(bytes.ok());
    const std::string text(bytes->begin(), bytes->end());
    Result<PlayedScript> native = PlayScriptText(text, path, CallRoute::Native);
    Result<PlayedScript> cpu = PlayScriptText(text, path, CallRoute::Cpu);
    ASSERT_TRUE(native.ok() && cpu.ok()) << path;
    ASSERT_FALSE(native->failure || cpu->failure) << path;
    // Two traces cut short alike would still compare equal, so each must also show the port write
    // of OpenGraphics. An example that never opens graphics would fail here.
    EXPECT_NE(native->trace.find(": OpenGraphics: out 6Ah, 01h\n"), std::string::npos) << path;
    EXPECT_EQ(native->trace, cpu->trace) << path;
  }
}

// @workbuffer passes what GetWorkBuffer returns at the time of the call.
TEST(WorkBufferBlock, is_the_driver_s_work_buffer_at_call_time) {
  Result<PlayedScript> played = PlayScriptText(
      "OpenGraphics * 1 *\nGetWorkBuffer\nGetScreenLimits @workbuffer *\n", "w.calls");
  ASSERT_TRUE(played.ok());
  ASSERT_FALSE(played->failure);
  const std::vector<u8> buffer = WorkBufferBytes(played->session->driver());
  // The 0400 paragraphs the driver allocates, times 16.
  ASSERT_EQ(buffer.size(), 16384u);
  // The first word GetScreenLimits stores is 639 = 0x027F, low byte first.
  EXPECT_EQ(buffer[0], 0x7F);  // 639
  EXPECT_EQ(buffer[1], 0x02);
  const FarPtr at = played->session->driver().limits.workBuffer;
  char expected[32];
  std::snprintf(expected, sizeof expected, "2: GetWorkBuffer = %04X:0000", at.segment);
  // Three log entries come before that of GetWorkBuffer, although it is the second call; at()
  // throws if the log is shorter than that.
  EXPECT_EQ(played->log.at(3), expected);
}

}  // namespace
}  // namespace pc98drv::internal
