// The real-mode image played on the emulated processor against `pc98drv run`: every example and
// every script the DOSBox-X tests play, the planes, the work buffer, the log and a failing call
// the same, the platform trace the same but for what follows from the image's size; and the
// refusals of a machine with its memory nearly full.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "command/run_command.h"
#include "cpu/cpu_call_path.h"
#include "display/screen.h"
#include "realmode/real_mode_image.h"
#include "script/runner.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

const std::string& RealModeImageFile() {
  static const std::string path = [] {
    const fs::path dir = fs::path(PC98DRV_BINARY_DIR) / "test-output" / "real_mode_route";
    fs::create_directories(dir);
    const std::vector<u8> image = BuildRealModeDriverImage();
    // One file per test process: ctest runs the cases side by side.
    const fs::path file = dir / ("PC98DRV-" + std::to_string(getpid()) + ".EXE");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    return file.string();
  }();
  return path;
}

// The values a DOS request's line holds that follow from the driver block's size: the
// segments DOS hands out after it, the free memory, the resident size, the data segment.
std::string SizeMasked(const std::string& trace) {
  static const std::regex request(R"((int 21h AH=4[89A]|int 18h AH=43).*)");
  static const std::regex hex(R"(\b[0-9A-F]{4}\b)");
  std::string out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, request)) {
      line = m.prefix().str() + std::regex_replace(m.str(), hex, "****");
    }
    out += line + "\n";
  }
  return out;
}

// The log with the segments DOS handed out as ** ** and ****, as the expected logs hold them.
std::vector<std::string> SegmentsMasked(std::vector<std::string> log) {
  static const std::regex word(R"((: (OpenGraphics|OpenBuffers) arg1 =) (?!00 00$).. ..$)");
  static const std::regex far(R"((: GetWorkBuffer =) (?!0000:0000$)[0-9A-F]{4}:)");
  for (std::string& line : log) {
    line = std::regex_replace(line, word, "$1 ** **");
    line = std::regex_replace(line, far, "$1 ****:");
  }
  return log;
}

std::vector<fs::path> Scripts() {
  std::vector<fs::path> all;
  for (const char* folder : {"examples", "tests/integrations/scripts"}) {
    for (const auto& e : fs::directory_iterator(fs::path(PC98DRV_SOURCE_DIR) / folder)) {
      if (e.path().extension() == ".calls") all.push_back(e.path());
    }
  }
  std::sort(all.begin(), all.end());
  return all;
}

struct RealModeRoute : ::testing::TestWithParam<fs::path> {};

TEST_P(RealModeRoute, plays_as_run_does) {
  const std::string text = test::Slurp(GetParam());
  const std::string name = GetParam().string();
  Result<PlayedScript> native = PlayScriptText(text, name);
  Result<PlayedScript> real = PlayScriptText(text, name, CallRoute::Cpu, RealModeImageFile());
  ASSERT_EQ(native.ok(), real.ok());
  if (!native) {
    EXPECT_EQ(native.error().text(), real.error().text());
    return;
  }
  EXPECT_EQ(native->log, real->log);
  ASSERT_EQ(native->failure.has_value(), real->failure.has_value());
  if (native->failure) {
    EXPECT_EQ(native->failure->text(), real->failure->text());
  }
  EXPECT_EQ(SizeMasked(native->trace), SizeMasked(real->trace));
  EXPECT_TRUE(PlaneBytes(native->session->video()) == PlaneBytes(real->session->video()))
      << "the planes differ";
  if (!native->failure) {
    ASSERT_TRUE(real->workBuffer.has_value());
    EXPECT_TRUE(WorkBufferBytes(native->session->driver()) == *real->workBuffer)
        << "the work buffer differs";
  }
  // Warnings come from the same script played on this process's driver.
  ASSERT_EQ(native->warnings.size(), real->warnings.size());
  for (std::size_t i = 0; i < native->warnings.size(); ++i)
    EXPECT_EQ(native->warnings[i].text(), real->warnings[i].text());
}

INSTANTIATE_TEST_SUITE_P(EveryScript, RealModeRoute, ::testing::ValuesIn(Scripts()),
                         [](const testing::TestParamInfo<fs::path>& p) {
                           std::string n = p.param.parent_path().filename().string() + "_" +
                                           p.param.stem().string();
                           for (char& c : n) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

// With all free memory taken but a few paragraphs, as the DOSBox-X runs fill it: OpenBuffers
// and OpenGraphics get the status the expected logs hold, through the real code as natively.
TEST(RealModeRouteMemory, nearly_full_memory_gets_the_refusals_of_its_log) {
  struct Case {
    const char* stem;
    u16 leftParagraphs;
  };
  for (const Case c : {Case{"memory_nearly_full", 4096}, Case{"memory_full", 768}}) {
    SCOPED_TRACE(c.stem);
    const fs::path dir = fs::path(PC98DRV_SOURCE_DIR) / "tests" / "integrations" / "scripts";
    const std::string scriptPath = (dir / (std::string(c.stem) + ".calls")).string();
    Result<Script> script = ParseScript(test::Slurp(scriptPath), scriptPath);
    ASSERT_TRUE(script) << script.error().text();
    std::vector<std::string> expected;
    std::istringstream want(test::Slurp(dir / (std::string(c.stem) + ".log")));
    for (std::string line; std::getline(want, line);) expected.push_back(line);

    const std::vector<u8> image = BuildRealModeDriverImage();
    auto session = std::move(Session::Create(image, "PC98DRV.EXE").value());
    auto cpu = std::move(CpuCallPath::Create(*session).value());
    Dos& dos = session->machine().dos;
    const DosResult probe = dos.allocate(0xFFFF);
    ASSERT_TRUE(probe.carry);
    ASSERT_FALSE(dos.allocate(static_cast<u16>(probe.bx - c.leftParagraphs)).carry);
    std::vector<std::string> log;
    const RunTarget target{*cpu, session->memory(), TargetOf(*session).scratch};
    Result<Ok> r = PlayScript(*script, target, log, nullptr, nullptr);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(SegmentsMasked(log), expected);
  }
}

}  // namespace
}  // namespace pc98drv::internal
