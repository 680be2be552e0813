/*
 * Runs small drawing scripts and checks what is left behind: exit status, error text, log, picture
 * and memory dumps. Most tests call RunCommand in process with a RunFiles that names the script
 * and its outputs; the others start the built tool through the shell, so that option parsing and
 * the real process status are covered too. The fixture's output streams gather text over calls, so
 * a test that runs twice empties the error stream before it compares again.
 */
#include "command/run_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "command/png.h"
#include "display/buffers.h"
#include "executable/loader.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;
using test::Slurp;

struct RunCommandTest : test::OutputDirTest {
  // Leaves the log name empty, which sends the log to standard output. A test that wants a log
  // file sets files.log afterwards.
  RunFiles allOutputs(const std::string& scriptPath) const {
    return {scriptPath, path("s.png"), path("s.planes"), path("s.wb"), ""};
  }
};

TEST_F(RunCommandTest, writes_the_log_picture_planes_and_work_buffer) {
  // FillRect takes both corners as inside, so 8 0 15 1 fills pixels 8..15 of rows 0 and 1. That is
  // one whole byte in each row, which lets the plane bytes below be compared as 0xFF or 0x00.
  RunFiles files = allOutputs(script(
      "OpenGraphics * 1 *\nSetClipWindow 0 0 639 399\nSetColor 9\nFillRect 8 0 15 1\nGetColor\n"));
  ASSERT_EQ(RunCommand(files, out, err), kExitOk) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("1: OpenGraphics = 0\n"), std::string::npos);
  EXPECT_NE(out.str().find("5: GetColor = 9\n"), std::string::npos);
  const std::string planes = Slurp(files.planes);
  // Four planes of 0x8000 bytes one after another: 4 * 32768 = 131072.
  ASSERT_EQ(planes.size(), 131072u);
  // Colour 9 is code 9: the A800h and E000h planes; byte 1 of rows 0 and 1.
  for (int k = 0; k < 4; ++k) {
    // Plane k holds bit k of the colour code. 9 is 1001b, so planes 0 and 3 are set and planes 1
    // and 2 stay clear.
    const u8 expected = (k == 0 || k == 3) ? 0xFF : 0x00;
    EXPECT_EQ(static_cast<u8>(planes[k * 0x8000 + 1]), expected) << k;
    // A row is 640 / 8 = 80 bytes, so byte 1 of row 1 lies at 80 + 1 = 81.
    EXPECT_EQ(static_cast<u8>(planes[k * 0x8000 + 81]), expected) << k;
    // The neighbours must stay clear: offset 0 is the byte left of the rectangle, and 161 = 2 * 80
    // + 1 is the byte just below it.
    EXPECT_EQ(static_cast<u8>(planes[k * 0x8000 + 0]), 0) << k;
    EXPECT_EQ(static_cast<u8>(planes[k * 0x8000 + 161]), 0) << k;
  }
  EXPECT_EQ(Slurp(files.workBuffer).size(), 16384u);
  Result<IndexedImage> png = ReadPng(files.png);
  ASSERT_TRUE(png.ok()) << png.error().text();
  EXPECT_EQ(png->at(8, 0), 9);
  EXPECT_EQ(png->at(7, 0), 0);
  EXPECT_EQ(png->at(15, 1), 9);
  EXPECT_EQ(png->palette.size(), 16u);
}

TEST_F(RunCommandTest, log_file_replaces_standard_output_and_no_buffer_gives_an_empty_dump) {
  // An empty name for the picture or the planes means that the output is not wanted. This script
  // never calls OpenGraphics, so there is no work buffer to dump, yet the file asked for is still
  // created, with length 0.
  RunFiles files{script("GetScale\n"), "", "", path("s.wb"), path("s.log")};
  ASSERT_EQ(RunCommand(files, out, err), kExitOk) << err.str();
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(Slurp(files.log), "1: GetScale = 1\n");
  EXPECT_TRUE(fs::exists(files.workBuffer));
  EXPECT_EQ(fs::file_size(files.workBuffer), 0u);
}

TEST_F(RunCommandTest, script_error_stops_before_the_first_call_and_writes_nothing) {
  // The mistake stands on the last line, after two good calls. That no log appears shows that the
  // whole script is checked before its first call is made.
  RunFiles files = allOutputs(script("OpenGraphics * 1 *\nGetColor\nLine 1 2 3\n"));
  files.log = path("s.log");
  EXPECT_EQ(RunCommand(files, out, err), kExitBadInput);
  EXPECT_EQ(err.str(),
            files.script + ":3: error: Line takes 4 arguments, not 3: Line x1 y1 x2 y2\n");
  EXPECT_EQ(out.str(), "");
  for (const std::string& p : {files.png, files.planes, files.workBuffer, files.log}) {
    EXPECT_FALSE(fs::exists(p)) << p;
  }
}

// A warning leaves the run as it is; --strict makes it an error: status 2, nothing written.
TEST_F(RunCommandTest, warnings_change_nothing_and_strict_makes_them_errors) {
  RunFiles files = allOutputs(script("OpenGraphics * 1 *\nSetColor 99\nFillRect 0 0 7 0\n"));
  files.log = path("s.log");
  // Both runs must say the same two things, and only the word before the message differs, so the
  // expected text is built once from that word.
  const auto said = [&](const std::string& kind) {
    return files.script + ":2: " + kind +
           ": colour index 99 is outside 0..15: SetColor ignores it and the colour stays 15\n" +
           files.script + ":3: " + kind +
           ": FillRect comes before any SetClipWindow: the clip window is still the single point "
           "(0, 0), so nothing outside that point is drawn\n";
  };
  EXPECT_EQ(RunCommand(files, out, err), kExitOk);
  EXPECT_EQ(err.str(), said("warning"));
  for (const std::string& p : {files.png, files.planes, files.workBuffer, files.log}) {
    EXPECT_TRUE(fs::exists(p)) << p;
    // The files of the first run have to go, or the check after the strict run would find them and
    // fail.
    fs::remove(p);
  }
  err.str("");
  files.strict = true;
  EXPECT_EQ(RunCommand(files, out, err), kExitBadInput);
  EXPECT_EQ(err.str(), said("error"));
  EXPECT_EQ(out.str(), "");
  for (const std::string& p : {files.png, files.planes, files.workBuffer, files.log}) {
    EXPECT_FALSE(fs::exists(p)) << p;
  }
}

// The tool under --strict: a colour index of 16, the first the driver ignores, is an error and
// the status is 2; the same script without --strict runs.
TEST_F(RunCommandTest, tool_process_under_strict_refuses_set_color_16_with_status_2) {
  const std::string s = script("OpenGraphics * 1 *\nSetClipWindow 0 0 639 399\nSetColor 16\n");
  for (const bool strict : {false, true}) {
    const std::string command = std::string(PC98DRV_TOOL) + " run " + s +
                                (strict ? " --strict" : "") + " >" + path("out.txt") + " 2>" +
                                path("err.txt");
    // std::system gives a wait status, not the exit code, so WIFEXITED has to hold before
    // WEXITSTATUS means anything.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), strict ? 2 : 0);
    EXPECT_EQ(Slurp(path("err.txt")),
              s + ":3: " + (strict ? "error" : "warning") +
                  ": colour index 16 is outside 0..15: SetColor ignores it and the colour stays "
                  "15\n");
  }
}

// Data too large for the caller's scratch memory is an error of the script, like a syntax error:
// status 2, nothing called, nothing written.
TEST_F(RunCommandTest, data_too_large_for_the_caller_is_a_script_error) {
  std::string text = "OpenGraphics * 1 *\nSetColor 4\n";
  for (int i = 0; i < 240; ++i)
    text += "data b" + std::to_string(i) + " \"" + std::string(255, 'x') + "\"\n";
  RunFiles files = allOutputs(script(text));
  EXPECT_EQ(RunCommand(files, out, err), kExitBadInput);
  EXPECT_NE(
      err.str().find(":226: error: the script's data does not fit the caller's scratch memory\n"),
      std::string::npos)
      << err.str();
  EXPECT_EQ(out.str(), "");
  for (const std::string& p : {files.png, files.planes, files.workBuffer}) {
    EXPECT_FALSE(fs::exists(p)) << p;
  }
}

TEST_F(RunCommandTest, missing_script_or_a_directory_is_a_bad_input) {
  EXPECT_EQ(RunCommand({path("none.calls"), "", "", "", ""}, out, err), kExitBadInput);
  EXPECT_EQ(err.str(),
            path("none.calls") + ": error: cannot open file: No such file or directory\n");
  err.str("");
  EXPECT_EQ(RunCommand({dir.string(), "", "", "", ""}, out, err), kExitBadInput);
  EXPECT_EQ(err.str(), dir.string() + ": error: is a directory\n");
}

// The tool itself: exit status, standard error and the files it leaves.
TEST_F(RunCommandTest, tool_process_reports_script_errors_with_status_2) {
  const std::string bad = script("SetColor 1\n\nSetColor 0x10000\n");
  const std::string command = std::string(PC98DRV_TOOL) + " run " + bad + " --png " +
                              path("s.png") + " >" + path("out.txt") + " 2>" + path("err.txt");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(Slurp(path("err.txt")),
            bad + ":3: error: number 0x10000 out of range -32768 .. 65535\n");
  EXPECT_EQ(Slurp(path("out.txt")), "");
  EXPECT_FALSE(fs::exists(path("s.png")));
}

TEST_F(RunCommandTest, tool_process_runs_a_script_with_options_after_it) {
  const std::string good = script("OpenGraphics * 1 *\nGetWorkBuffer\n");
  // Options stand on both sides of the script name. 2>&1 comes after the redirection to out.txt,
  // so error text lands there too and one check for an empty file covers both streams.
  const std::string command = std::string(PC98DRV_TOOL) + " run --planes " + path("s.planes") +
                              " " + good + " --log " + path("s.log") + " >" + path("out.txt") +
                              " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << Slurp(path("out.txt"));
  EXPECT_EQ(Slurp(path("out.txt")), "");
  EXPECT_EQ(fs::file_size(path("s.planes")), 131072u);
  const std::string log = Slurp(path("s.log"));
  EXPECT_EQ(log.rfind("1: OpenGraphics = 0\n1: OpenGraphics arg1 = ", 0), 0u) << log;
  EXPECT_NE(log.find("\n2: GetWorkBuffer = "), std::string::npos) << log;
  // A run without a script is a usage error with status 1, distinct from status 2 for a bad
  // script.
  const int usage = std::system((std::string(PC98DRV_TOOL) + " run >/dev/null 2>&1").c_str());
  EXPECT_EQ(WEXITSTATUS(usage), 1);
}

}  // namespace
}  // namespace pc98drv::internal
