// `diff`: two screens from plane dumps or scripts, the report, the picture of the differences and
// the exit statuses of cmp.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "command/diff_command.h"
#include "command/png.h"
#include "command/run_command.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

// The clip window covers the whole 640 by 400 screen, so no pixel the scripts below draw is
// clipped and the expected counts follow from the coordinates alone.
constexpr const char* kOpen = "OpenGraphics * 1 *\nSetClipWindow 0 0 639 399\n";

// The fixture's `out` and `err` are shared by every command a test runs, `dump` included, so a
// test must empty them before it compares their text.
struct DiffTest : test::OutputDirTest {
  // `text` as the script NAME of the folder; returns its path.
  std::string write(const char* name, const std::string& text) const {
    // Binary mode keeps the bytes as given, which the NUL in short.planes needs. The temporary
    // stream closes at the end of its statement, so the file is complete before a command opens
    // it.
    const std::string p = path(name);
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // The planes dump of the script `text`, as NAME.
  std::string dump(const char* name, const std::string& text) {
    // Only the dump and the log are asked for; the empty names leave the other outputs out. Each
    // call overwrites dumped.calls, so only the dump itself outlasts the next call.
    RunFiles files{write("dumped.calls", text), "", path(name), "", path("log.txt")};
    EXPECT_EQ(RunCommand(files, out, err), kExitOk) << err.str();
    return files.planes;
  }
};

TEST_F(DiffTest, reports_the_same_screen_or_the_pixels_and_their_box_with_cmps_status) {
  // Both corners belong to the rectangle: x 10 to 13 and y 20 to 21 make 4 by 2, the 8 pixels that
  // the comparison with the empty screen reports.
  const std::string square = std::string(kOpen) + "SetColor 15\nFillRect 10 20 13 21\n";
  const std::string a = write("a.calls", square);
  const std::string same = dump("same.planes", square);
  // One more pixel at (30, 5) and one pixel of the square erased.
  const std::string b =
      write("b.calls", square + "SetColor 9\nLine 30 5 30 5\nEraseRect 13 21 13 21\n");
  const std::string empty = write("empty.calls", "GetScale\n");
  // The box of the a/b case spans both changes, (30,5) and (13,21): x 13 to 30 is 18 wide and y 5
  // to 21 is 17 high, though only 2 pixels inside it differ.
  const struct {
    std::string a, b;
    int status;
    std::string report;
  } cases[] = {
      {a, same, kDiffSame, a + " and " + same + ": the same screen\n"},
      {same, same, kDiffSame, same + " and " + same + ": the same screen\n"},
      {a, b, kDiffDifferent, a + " and " + b + " differ: 2 pixels within 13,5,18,17 (X,Y,W,H)\n"},
      {empty, same, kDiffDifferent,
       empty + " and " + same + " differ: 8 pixels within 10,20,4,2 (X,Y,W,H)\n"},
  };
  for (const auto& c : cases) {
    out.str("");
    err.str("");
    std::istringstream in;
    EXPECT_EQ(DiffCommand({c.a, c.b}, in, out, err), c.status) << c.a << " " << c.b;
    EXPECT_EQ(out.str(), c.report);
    EXPECT_EQ(err.str(), "");
  }
}

TEST_F(DiffTest, trouble_is_status_2_with_one_line_and_nothing_on_standard_output) {
  const std::string good = write("good.calls", kOpen);
  const std::string bad = write("bad.calls", "SetColor 1 2\n");
  const std::string fails = write("fails.calls", "GetWorkBuffer\nPlotPoints 1 @workbuffer\n");
  // The length is given because the literal starts with a NUL; without it the string would be
  // empty and the message would not say 3 bytes.
  const std::string binary = write("short.planes", std::string("\0\1\2", 3));
  const struct {
    std::string a, b;
    std::string error;
  } cases[] = {
      {good, path("none.planes"), path("none.planes") + ": error: cannot open"},
      {good, bad, bad + ":1: error: SetColor takes 1 argument, not 2: SetColor color\n"},
      {fails, good, fails + ":2: error: "},
      {binary, good, binary + ": error: not a planes dump: 3 bytes, not 131072\n"},
      {"-", "-", "pc98drv diff: only one of A and B can be standard input\n"},
  };
  for (const auto& c : cases) {
    out.str("");
    err.str("");
    std::istringstream in;
    EXPECT_EQ(DiffCommand({c.a, c.b}, in, out, err), kDiffTrouble) << c.a << " " << c.b;
    EXPECT_EQ(out.str(), "");
    // `rfind` with position 0 can match only at the start, so a case may give just the beginning
    // of the message where the rest is left open.
    EXPECT_EQ(err.str().rfind(c.error, 0), 0u) << err.str();
  }
  // A usage error of the process is trouble too, as cmp makes it.
  const std::string command =
      std::string(PC98DRV_TOOL) + " diff " + good + " --pngg x >/dev/null 2>&1";
  // This goes through the built tool because the misspelt option has to be met by its argument
  // parsing, which a direct `DiffCommand` call with ready-made files passes by.
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, kDiffTrouble);
}

// The second screen dimmed, its own codes kept, and the differing pixels in code 16.
TEST_F(DiffTest, picture_marks_the_differing_pixels_over_the_second_screen_dimmed) {
  // The rows share (2,1) and (3,1), which stay 9. (1,1) is only in the first screen; (4,1) and
  // (2,2) to (4,2) are only in the second, so five pixels are marked.
  const std::string a = write("a.calls", std::string(kOpen) + "SetColor 9\nFillRect 1 1 3 1\n");
  const std::string b = write("b.calls", std::string(kOpen) + "SetColor 9\nFillRect 2 1 4 2\n");
  DiffFiles files{a, b, path("d.png")};
  std::istringstream in;
  ASSERT_EQ(DiffCommand(files, in, out, err), kDiffDifferent) << err.str();
  Result<IndexedImage> png = ReadPng(files.png);
  ASSERT_TRUE(png.ok()) << png.error().text();
  std::string rows;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      const u8 code = png->at(x, y);
      // Code 16 is tested before the lookup, since the digit string has characters for codes 0 to
      // 15 only.
      rows.push_back(code == 16 ? '#' : code == 0 ? '.' : "0123456789abcdef"[code]);
    }
    rows.push_back('\n');
  }
  EXPECT_EQ(rows,
            "......\n"
            ".#99#.\n"
            "..###.\n"
            "......\n");
  // The size is asserted first because entry 16, the added difference colour, is read next.
  ASSERT_EQ(png->palette.size(), 17u);
  EXPECT_EQ(png->palette[16], kDifferenceColor);
  EXPECT_EQ(png->palette[0], (Rgb{0x20, 0x20, 0x20}));
  EXPECT_EQ(png->palette[15], (Rgb{0x75, 0x75, 0x75}));
}

}  // namespace
}  // namespace pc98drv::internal
