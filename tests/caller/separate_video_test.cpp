// The driver over video memory of its own, as an emulator keeps it: every example script, and a
// script whose far addresses point into the video windows, played over separate plane and text
// buffers gives the same planes, text layer, work buffer, log and 1 MiB as over the 1 MiB's own
// windows, on the native route and on the emulated CPU; the buffers' guards and the 1 MiB's
// video ranges stay untouched.
#include "support/separate_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "command/run_command.h"
#include "cpu/cpu_call_path.h"
#include "display/screen.h"
#include "script/runner.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;
using test::SeparateVideo;
using test::Slurp;

struct Played {
  std::unique_ptr<Session> session;
  std::unique_ptr<CpuCallPath> cpu;
  std::vector<std::string> log;
  std::string failure;
};

// Plays `text` on a fresh session, over `video` when given. On the CPU route the buffers are
// given after the processor mapped the 1 MiB, so its memory map must follow the driver.
Played Play(const std::string& text, CallRoute route, const SeparateVideo* video) {
  Played p;
  p.session = Session::CreateBuiltIn();
  Result<Script> script = ParseScript(text, "s.calls");
  if (!script) return p.failure = script.error().text(), std::move(p);
  const RunTarget native = TargetOf(*p.session);
  if (video != nullptr) test::MarkFlatVideo(p.session->memory());
  if (route == CallRoute::Cpu) p.cpu = std::move(CpuCallPath::Create(*p.session).value());
  if (video != nullptr) p.session->driver().setVideoMemory(video->over(p.session->memory()));
  const RunTarget target = p.cpu ? RunTarget{*p.cpu, native.memory, native.scratch} : native;
  if (Result<Ok> r = PlayScript(*script, target, p.log); !r) p.failure = r.error().text();
  return p;
}

std::vector<u8> TextLayer(const Played& p) {
  const u8* text = p.session->video().text();
  return {text, text + kTextWindow};
}

// The same script over the 1 MiB and over separate buffers, on both routes.
void ExpectSameOverSeparateVideo(const std::string& text) {
  for (CallRoute route : {CallRoute::Native, CallRoute::Cpu}) {
    SCOPED_TRACE(route == CallRoute::Cpu ? "cpu" : "native");
    SeparateVideo buffers;
    const Played flat = Play(text, route, nullptr);
    const Played apart = Play(text, route, &buffers);
    ASSERT_EQ(flat.failure, "");
    ASSERT_EQ(apart.failure, "");
    ASSERT_FALSE(flat.log.empty());
    EXPECT_EQ(flat.log, apart.log);
    ASSERT_EQ(apart.session->video().plane(0).base(), buffers.plane(0).data());
    EXPECT_TRUE(PlaneBytes(flat.session->video()) == PlaneBytes(apart.session->video()));
    EXPECT_TRUE(TextLayer(flat) == TextLayer(apart));
    EXPECT_TRUE(WorkBufferBytes(flat.session->driver()) ==
                WorkBufferBytes(apart.session->driver()));
    EXPECT_EQ(test::FirstDifferenceOutsideVideo(flat.session->memory(), apart.session->memory()),
              -1);
    EXPECT_TRUE(test::FlatVideoMarked(apart.session->memory()));
    EXPECT_TRUE(buffers.guardsIntact());
  }
}

TEST(SeparateVideo, every_example_draws_the_same_as_over_the_1mib_on_both_routes) {
  std::vector<fs::path> scripts;
  for (const fs::directory_entry& e :
       fs::directory_iterator(fs::path(PC98DRV_SOURCE_DIR) / "examples")) {
    if (e.path().extension() == ".calls") scripts.push_back(e.path());
  }
  std::sort(scripts.begin(), scripts.end());
  ASSERT_FALSE(scripts.empty());
  for (const fs::path& path : scripts) {
    SCOPED_TRACE(path.filename().string());
    ExpectSameOverSeparateVideo(Slurp(path));
  }
}

// Far addresses in the video windows and across their edges: output words and the band
// descriptor written there, strings, a point list and images read from there.
TEST(SeparateVideo, guest_addresses_in_the_windows_reach_the_same_bytes_on_both_routes) {
  ExpectSameOverSeparateVideo(R"(
    OpenGraphics B800:7FFF 1 E000:7FFF   # the segment word across plane 2's end into C0000h
    SetClipWindow 0 0 639 399
    SetOrigin 0 0
    GetScreenLimits A000:3FFF AFFF:FFFF  # the text layer's end into A4000h; plane 2 then plane 0
    SetColor 9
    FillRect 8 10 300 40
    SetColor 2
    FillRect 40 20 120 60
    DrawText A800:0370 20 90               # a string read from plane 0 (row 11)
    DrawCTextRel 20 B000:0371 0 20          # NUL-terminated, from plane 1
    PlotPoints 4 B800:0320                  # a point list read from plane 2
    MoveTo 300 100
    PutImageRel A800:0320 16 10 0 0 0 0 0   # an image in plane 0, aligned
    PutImageRel A7FF:0008 2 8 3 40 0 0 0    # across A7FFFh into plane 0, unaligned
    PutImageRel E000:0320 8 1 16 0 7 7 1    # turned, from plane 3
    SetXorMode
    SetColor 15
    MoveTo 0 10
    PutImageRel A800:0320 8 12 8 0 0 0 0    # onto its own source, aligned
    PutImageRel B000:0320 8 12 3 8 0 0 0    # onto its own source, unaligned
    DumpBand 8 4 E000:7FFC                  # the descriptor across plane 3's end
    SaveRect 0 0 639 20
    FillRect 0 0 639 20
    RestoreRect
  )");
}

}  // namespace
}  // namespace pc98drv::internal
