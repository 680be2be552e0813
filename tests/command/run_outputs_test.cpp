// Where `run` puts what it makes: scripts from standard input, outputs on standard output, the
// log and trace after a failed call, all-or-nothing files, enlarged and per-plane pictures, and
// `show` reading a planes dump back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "command/exit_codes.h"
#include "command/png.h"
#include "command/run_command.h"
#include "command/show_command.h"
#include "executable/image_builder.h"
#include "realmode/real_mode_image.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;
using test::Slurp;

// Colour 9 (planes A800h and E000h) in byte 1 of rows 0 and 1: pixels 8..15.
constexpr const char* kSmallDrawing =
    "OpenGraphics * 1 *\nSetClipWindow 0 0 639 399\nSetColor 9\nFillRect 8 0 15 1\nGetColor\n";

struct RunOutputsTest : test::OutputDirTest {
  // A picture handed over as bytes, read back through a file.
  IndexedImage Decoded(const std::string& bytes) const {
    // The name lies in the test's own directory, so Listing would show it after a call.
    const std::string p = path("decoded.png");
    std::ofstream(p, std::ios::binary) << bytes;
    Result<IndexedImage> image = ReadPng(p);
    EXPECT_TRUE(image.ok()) << image.error().text();
    // ASSERT cannot be used in a function that returns a value, so an unreadable picture is
    // recorded as a failure and an empty image is returned.
    return image.ok() ? *image : IndexedImage{};
  }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    // A directory iterator gives its entries in no fixed order; sorting lets the tests compare
    // with a written list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(RunOutputsTest, script_from_standard_input_runs_and_is_named_stdin_in_errors) {
  // With "-" as the script name, this overload takes the text from the stream it is given.
  std::istringstream good("GetScale\n");
  EXPECT_EQ(RunCommand({"-", "", "", "", ""}, good, out, err), kExitOk) << err.str();
  EXPECT_EQ(out.str(), "1: GetScale = 1\n");
  std::istringstream bad("SetColor 1\nLine 1\n");
  // The log of the good run is dropped here, so that the last check speaks of the bad script
  // alone.
  out.str("");
  EXPECT_EQ(RunCommand({"-", "", "", "", ""}, bad, out, err), kExitBadInput);
  EXPECT_EQ(err.str(), "<stdin>:2: error: Line takes 4 arguments, not 1: Line x1 y1 x2 y2\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(RunOutputsTest, picture_on_standard_output_takes_the_place_of_the_log) {
  // The log name is empty, which otherwise means standard output. The picture has claimed that
  // stream, so the log must stay out of it; log text ahead of the PNG signature would keep the
  // bytes from being decoded.
  RunFiles files{script(kSmallDrawing), "-", "", "", ""};
  ASSERT_EQ(RunCommand(files, out, err), kExitOk) << err.str();
  const IndexedImage png = Decoded(out.str());
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.at(8, 0), 9);
  EXPECT_EQ(png.at(7, 0), 0);

  files.log = path("s.log");  // the log can still go to a file of its own
  out.str("");
  ASSERT_EQ(RunCommand(files, out, err), kExitOk) << err.str();
  EXPECT_EQ(Decoded(out.str()).at(15, 1), 9);
  EXPECT_NE(Slurp(files.log).find("5: GetColor = 9\n"), std::string::npos);
}

TEST_F(RunOutputsTest, two_outputs_on_standard_output_are_a_usage_error) {
  // A log name of "-" asks for standard output outright, unlike an empty one, so it clashes with
  // the picture instead of giving way to it.
  RunFiles files{script(kSmallDrawing), "-", "", "", "-"};
  EXPECT_EQ(RunCommand(files, out, err), kExitUsage);
  EXPECT_EQ(err.str(),
            "pc98drv run: only one output can go to standard output\n"
            "Try 'pc98drv run --help' for more information.\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(Listing(), std::vector<std::string>{"s.calls"});
}

// The log and trace up to the failed call go where asked; the pictures keep what they held.
TEST_F(RunOutputsTest, failed_call_writes_the_log_and_trace_so_far_and_no_picture) {
  const std::string text =
      "OpenGraphics * 1 *\nGetScale\nReleaseBuffers\nPutImageRel @workbuffer 1 1 0 0 0 0 0\n"
      "GetColor\n";
  RunFiles files{script(text), path("s.png"), path("s.planes"), "", path("s.log")};
  files.trace = path("s.trace");
  // The old content shows that a failed run does not so much as empty an existing picture; the
  // planes file, absent before, must still be absent afterwards.
  std::ofstream(files.png) << "old picture";
  EXPECT_EQ(RunCommand(files, out, err), kExitCallFailed);
  EXPECT_EQ(err.str(), files.script +
                           ":4: error: PutImageRel: @workbuffer: no work buffer is allocated "
                           "(OpenGraphics first)\n");
  EXPECT_EQ(out.str(), "");
  const std::string log = Slurp(files.log);
  EXPECT_EQ(log.rfind("1: OpenGraphics = 0\n", 0), 0u) << log;
  EXPECT_NE(log.find("\n2: GetScale = 1\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("5:"), std::string::npos) << log;
  const std::string trace = Slurp(files.trace);
  // Int 21h with AH=49h is the DOS call that frees a memory block, made here by the last call that
  // succeeded.
  EXPECT_NE(trace.find("\n3: ReleaseBuffers: int 21h AH=49 "), std::string::npos) << trace;
  EXPECT_EQ(Slurp(files.png), "old picture");
  EXPECT_FALSE(fs::exists(files.planes));

  files.log.clear();  // without --log the log so far goes to standard output, as on success
  EXPECT_EQ(RunCommand(files, out, err), kExitCallFailed);
  EXPECT_EQ(out.str(), log);
}

TEST_F(RunOutputsTest, one_output_that_cannot_be_written_stops_every_output) {
  // Just the picture lies in a directory that does not exist. The other three outputs could be
  // written, and still none of them may appear.
  RunFiles files{script(kSmallDrawing), path("missing/s.png"), path("s.planes"), path("s.wb"),
                 path("s.log")};
  EXPECT_EQ(RunCommand(files, out, err), kExitBadInput);
  EXPECT_EQ(err.str(), files.png + ": error: cannot create file\n");
  EXPECT_EQ(Listing(), std::vector<std::string>{"s.calls"});  // no output, no temporary file

  files.png = path("s.png");
  // On success an existing file is replaced as a whole: its size becomes that of a full dump, and
  // the listing shows that no temporary name is left over.
  std::ofstream(files.planes) << "old planes";
  ASSERT_EQ(RunCommand(files, out, err), kExitOk);
  EXPECT_EQ(Slurp(files.planes).size(), 131072u);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"s.calls", "s.log", "s.planes", "s.png", "s.wb"}));
}

// A rename would put a plain file in the place of a pipe or a device (for root, /dev/null
// itself): such an output is written where it stands and stays what it was.
TEST_F(RunOutputsTest, output_to_a_pipe_is_written_into_it_not_replaced) {
  const std::string fifo = path("log.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets this open return although nobody is writing yet. The reader must exist before
  // the run, since opening a pipe for writing waits for one.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // so that the write never waits
  ASSERT_GE(reader, 0);
  RunFiles files{script(kSmallDrawing), "", path("s.planes"), "", fifo};
  ASSERT_EQ(RunCommand(files, out, err), kExitOk) << err.str();
  EXPECT_TRUE(fs::is_fifo(fifo));
  char text[4096] = {};
  const ssize_t n = ::read(reader, text, sizeof text);
  ::close(reader);
  // read gives -1 on failure and 0 when nothing was written; both become an empty log, which then
  // fails the checks below.
  const std::string log(text, n > 0 ? std::size_t(n) : 0);
  EXPECT_TRUE(log.starts_with("1: OpenGraphics = 0\n")) << log;
  EXPECT_TRUE(log.ends_with("5: GetColor = 9\n")) << log;
  // The exact list also shows that no temporary file was left beside the pipe.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"log.fifo", "s.calls", "s.planes"}));
}

TEST_F(RunOutputsTest, zoomed_picture_repeats_each_pixel_and_plane_pictures_split_the_codes) {
  RunFiles files{script(kSmallDrawing), path("s.png"), "", "", path("s.log")};
  files.pngZoom = 3;
  files.pngPlanes = path("p");
  ASSERT_EQ(RunCommand(files, out, err), kExitOk) << err.str();
  Result<IndexedImage> big = ReadPng(files.png);
  ASSERT_TRUE(big.ok());
  // 640 * 3 = 1920 and 400 * 3 = 1200.
  EXPECT_EQ(big->width, 1920);
  EXPECT_EQ(big->height, 1200);
  // Enlarged three times, pixels 8..15 become columns 24..47 and rows 0..1 become rows 0..5. The
  // loops go four columns past each side and two rows below, so a wrong edge shows up as well.
  for (int y = 0; y < 8; ++y) {
    for (int x = 20; x < 52; ++x) {
      EXPECT_EQ(big->at(x, y), (x >= 24 && x < 48 && y < 6) ? 9 : 0) << x << "," << y;
    }
  }
  // The names carry the planes' segments in the order of the code bits, bit 0 first.
  const char* names[4] = {"p-a800.png", "p-b000.png", "p-b800.png", "p-e000.png"};
  for (int k = 0; k < 4; ++k) {
    Result<IndexedImage> plane = ReadPng(path(names[k]));
    ASSERT_TRUE(plane.ok()) << names[k];
    // The zoom applies to the plane pictures too, so column 24 is the first of the rectangle and
    // 23 the last before it.
    EXPECT_EQ(plane->width, 1920);
    EXPECT_EQ(plane->palette, (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
    EXPECT_EQ(plane->at(24, 0), (k == 0 || k == 3) ? 1 : 0) << names[k];  // code 9 = 1001b
    EXPECT_EQ(plane->at(23, 0), 0) << names[k];
  }
}

TEST_F(RunOutputsTest, show_turns_a_planes_dump_back_into_the_picture_or_codes) {
  RunFiles files{script(kSmallDrawing), path("s.png"), path("s.planes"), "", path("s.log")};
  ASSERT_EQ(RunCommand(files, out, err), kExitOk) << err.str();
  std::istringstream none;
  ShowFiles show{files.planes, path("shown.png")};
  ASSERT_EQ(ShowCommand(show, none, out, err), kExitOk) << err.str();
  Result<IndexedImage> shown = ReadPng(show.png);
  Result<IndexedImage> run = ReadPng(files.png);
  ASSERT_TRUE(shown.ok() && run.ok());
  EXPECT_EQ(shown->pixels, run->pixels);
  // A dump is exactly four planes long and holds no palette, so ShowCommand has to supply the same
  // one that the run used.
  EXPECT_EQ(shown->palette, run->palette);

  // Without a picture name ShowCommand prints the codes as text. The stream is still empty at this
  // point, because the log went to a file and the first show wrote a picture.
  show.png.clear();
  // Twelve columns from x = 6 and three rows from y = 0: two clear pixels, the eight of colour 9,
  // two clear ones, and then row 2, which lies below the rectangle.
  show.region = {6, 0, 12, 3};
  ASSERT_EQ(ShowCommand(show, none, out, err), kExitOk);
  EXPECT_EQ(out.str(),
            "009999999900\n"
            "009999999900\n"
            "000000000000\n");

  std::ofstream(path("short.planes")) << "12345";
  EXPECT_EQ(ShowCommand({path("short.planes")}, none, out, err), kExitBadInput);
  EXPECT_EQ(err.str(), path("short.planes") + ": error: not a planes dump: 5 bytes, not 131072\n");
}

// Through the process: a script piped in, the image and a picture piped out.
TEST_F(RunOutputsTest, tool_process_reads_and_writes_standard_streams) {
  const std::string tool = PC98DRV_TOOL;
  std::ofstream(path("in.calls")) << kSmallDrawing;
  const std::string run = tool + " run - --png - <" + path("in.calls") + " >" + path("out.png");
  // A wait status of 0 means both that the process ended normally and that its exit code was 0, so
  // one comparison is enough.
  ASSERT_EQ(std::system(run.c_str()), 0);
  EXPECT_EQ(Decoded(Slurp(path("out.png"))).at(8, 1), 9);

  ASSERT_EQ(std::system((tool + " image -o - >" + path("real.exe")).c_str()), 0);
  // Without an option the tool writes the real-mode image, and with --trap the one from
  // BuildImage. Each must match its builder byte for byte, which also shows that no message is
  // mixed into the stream.
  const std::vector<u8> real = BuildRealModeDriverImage();
  EXPECT_EQ(Slurp(path("real.exe")), std::string(real.begin(), real.end()));
  ASSERT_EQ(std::system((tool + " image --trap -o - >" + path("image.exe")).c_str()), 0);
  const std::vector<u8> image = BuildImage();
  EXPECT_EQ(Slurp(path("image.exe")), std::string(image.begin(), image.end()));
  ASSERT_EQ(std::system((tool + " info - <" + path("image.exe") + " >" + path("info.txt")).c_str()),
            0);
  EXPECT_EQ(Slurp(path("info.txt")).rfind("name:      NEC 9801 Graphics", 0), 0u);
  EXPECT_FALSE(fs::exists(path("-")));
}

}  // namespace
}  // namespace pc98drv::internal
