// The command as a process: `info` on images and on files that are none, and `run --image`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "driver/image_head.h"
#include "executable/image_builder.h"

namespace pc98drv::internal {
namespace {

std::vector<u8> WithWord(std::vector<u8> v, std::size_t at, u16 w) {
  v[at] = static_cast<u8>(w);
  v[at + 1] = static_cast<u8>(w >> 8);
  return v;
}

int RunTool(const std::string& args) {
  const int status =
      std::system((std::string(PC98DRV_TOOL) + " " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Tool, info_on_a_foreign_file_exits_2_and_on_the_image_0) {
  const std::string dir = PC98DRV_BINARY_DIR;
  const std::string image = dir + "/image_test.drv", foreign = dir + "/image_test.txt";
  std::ofstream(foreign) << "plain text, no MZ header\n";
  EXPECT_EQ(RunTool("image --trap -o " + image), 0);
  EXPECT_EQ(RunTool("info " + image), 0);
  EXPECT_EQ(RunTool("info " + foreign), 2);
  EXPECT_EQ(RunTool("info " + dir + "/no-such-file"), 2);
  EXPECT_EQ(RunTool("info " + dir), 2);  // a directory
  // Images refused by the checks after relocation, and one asking for a block past FFFFh.
  const std::string broken = dir + "/image_test_broken.drv";
  auto bad = BuildImage();
  bad[kMzHeaderBytes + ReturnStubOffset(2)] = 0xCB;
  std::ofstream(broken, std::ios::binary)
      .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
  EXPECT_EQ(RunTool("info " + broken), 2);
  bad = WithWord(BuildImage(), 0x0A, 0xFFFF);
  std::ofstream(broken, std::ios::binary)
      .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
  EXPECT_EQ(RunTool("info " + broken), 2);
  // The loader behind `run --image`: a foreign file stops the run before anything is written.
  const std::string script = dir + "/image_test.calls", png = dir + "/image_test.png";
  std::ofstream(script) << "FillRect 0 0 10 10\n";
  std::remove(png.c_str());
  EXPECT_EQ(RunTool("run " + script + " --image " + image + " --png " + png), 0);
  EXPECT_TRUE(std::ifstream(png).good());
  std::remove(png.c_str());
  EXPECT_EQ(RunTool("run " + script + " --image " + foreign + " --png " + png), 2);
  EXPECT_FALSE(std::ifstream(png).good());
}

}  // namespace
}  // namespace pc98drv::internal
