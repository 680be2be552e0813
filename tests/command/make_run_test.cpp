// `make run` as a newcomer sees it: a few lines saying what happened, the picture it names.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "command/pictures.h"
#include "command/png.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

// The script behind `make run`, on this test's own (already built) build directory.
TEST(MakeRun, summarises_the_build_and_says_what_it_wrote_and_how_to_view_it) {
  const fs::path out = fs::path(PC98DRV_BINARY_DIR) / "test-output" / "make-run";
  // Clears the results of earlier runs, so that the picture and log checked below must come from
  // this one.
  fs::remove_all(out);
  // JOBS=2 fixes the job count that the expected text repeats as "(2 jobs)". Standard output goes
  // to a file beside the output directory, not in it: the shell opens that file before the script
  // starts, when the directory has just been removed.
  const std::string command = "CMAKE_FLAGS= JOBS=2 \"" + std::string(PC98DRV_SOURCE_DIR) +
                              "/scripts/make-run.sh\" \"" + PC98DRV_BINARY_DIR + "\" \"" +
                              out.string() + "\" >\"" + (out.string() + ".stdout") + "\"";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << Slurp(out / "build.log");
  const std::string o = out.string();
  EXPECT_EQ(Slurp(o + ".stdout"),
            "configure  " + std::string(PC98DRV_BINARY_DIR) + "/ with CMake\n" +
                "build      the driver, the command and the tests (2 jobs)\n"
                "render     examples/showcase.calls\n"
                "wrote      " +
                o + "/showcase.png  the screen, enlarged twice to 1280 x 800\n" + "           " +
                o + "/showcase.log  the results the calls returned\n" + "view it:   xdg-open " + o +
                "/showcase.png\n");
  Result<IndexedImage> picture = ReadPng((out / "showcase.png").string());
  Result<IndexedImage> golden =
      ReadPng((fs::path(PC98DRV_SOURCE_DIR) / "tests" / "golden" / "showcase.png").string());
  ASSERT_TRUE(picture.ok() && golden.ok());
  // The picture is held to the golden enlarged twice, code for code, so a showcase whose look has
  // changed fails here until its golden is rewritten.
  EXPECT_EQ(picture->pixels, Enlarged(*golden, 2).pixels);
  EXPECT_EQ(Slurp(out / "showcase.log").rfind("12: OpenGraphics = 0\n", 0), 0u);
}

}  // namespace
}  // namespace pc98drv::internal
