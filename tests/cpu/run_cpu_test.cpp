// `run --cpu`: the call scripts executed by the emulated processor give what the native path
// gives, for every example script, down to the planes, the work buffer and the log.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "command/run_command.h"
#include "display/screen.h"
#include "executable/loader.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ExampleScripts() {
  std::vector<std::string> paths;
  for (const fs::directory_entry& e :
       fs::directory_iterator(fs::path(PC98DRV_SOURCE_DIR) / "examples")) {
    if (e.path().extension() == ".calls") paths.push_back(e.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

using test::Slurp;

TEST(RunCpu, every_example_plays_identically_through_the_cpu) {
  const std::vector<std::string> scripts = ExampleScripts();
  ASSERT_FALSE(scripts.empty());
  for (const std::string& path : scripts) {
    SCOPED_TRACE(path);
    Result<std::vector<u8>> bytes = ReadFile(path);
    ASSERT_TRUE(bytes) << bytes.error().text();
    const std::string text(bytes->begin(), bytes->end());
    Result<PlayedScript> native = PlayScriptText(text, path, CallRoute::Native);
    Result<PlayedScript> cpu = PlayScriptText(text, path, CallRoute::Cpu);
    ASSERT_TRUE(native) << native.error().text();
    ASSERT_TRUE(cpu) << cpu.error().text();
    ASSERT_FALSE(native->failure) << native->failure->text();
    ASSERT_FALSE(cpu->failure) << cpu->failure->text();
    EXPECT_FALSE(native->log.empty());
    EXPECT_EQ(native->log, cpu->log);
    EXPECT_TRUE(PlaneBytes(native->session->video()) == PlaneBytes(cpu->session->video()));
    EXPECT_TRUE(WorkBufferBytes(native->session->driver()) ==
                WorkBufferBytes(cpu->session->driver()));
    EXPECT_EQ(native->session->machine().dos.console(), cpu->session->machine().dos.console());
  }
}

// A script that writes over the entry table sends the next call into the image's padding: both
// routes stop at that line, with the lines before it logged.
TEST(RunCpu, call_into_no_entry_stops_both_routes_at_its_line) {
  const std::string text =
      "GetScale\nGetScreenLimits 1102:0073 1102:0075\nOpenGraphics * 1 *\nGetColor\n";
  for (CallRoute route : {CallRoute::Native, CallRoute::Cpu}) {
    Result<PlayedScript> played = PlayScriptText(text, "s.calls", route);
    ASSERT_TRUE(played);
    ASSERT_EQ(played->session->loadSegment(), 0x1102);
    ASSERT_TRUE(played->failure);
    EXPECT_EQ(played->failure->line, 3);
    EXPECT_EQ(played->log, std::vector<std::string>{"1: GetScale = 1"});
  }
}

// The tool's option: the same files with and without --cpu.
TEST(RunCpu, tool_option_cpu_writes_the_same_files) {
  const fs::path dir = fs::path(PC98DRV_BINARY_DIR) / "test-output" / "tool_option_cpu";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string script = ExampleScripts().front();
  for (const char* route : {"native", "cpu"}) {
    const fs::path out = dir / route;
    const std::string command =
        std::string(PC98DRV_TOOL) + " run " + script + " --planes " + (out.string() + ".planes") +
        " --workbuffer " + (out.string() + ".wb") + " --log " + (out.string() + ".log") +
        (std::string(route) == "cpu" ? " --cpu" : "") + " 2>" + (out.string() + ".err");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << Slurp(out.string() + ".err");
  }
  for (const char* ext : {".planes", ".wb", ".log"}) {
    SCOPED_TRACE(ext);
    const std::string a = Slurp(dir / (std::string("native") + ext));
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == Slurp(dir / (std::string("cpu") + ext)));
  }
}

}  // namespace
}  // namespace pc98drv::internal
