// A fresh folder for the files a command test writes: build/test-output/TEST_NAME, emptied before
// each test, with the script and file helpers the command tests share, and Slurp, the one reader of
// a whole file for every test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace pc98drv::internal::test {

// The whole of a file as bytes; empty when it cannot be read.
inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct OutputDirTest : ::testing::Test {
  void SetUp() override {
    dir = std::filesystem::path(PC98DRV_BINARY_DIR) / "test-output" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  std::string path(const char* name) const { return (dir / name).string(); }
  // `text` as the file s.calls of the folder; returns its path.
  std::string script(const std::string& text) const {
    const std::string p = path("s.calls");
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::filesystem::path dir;
  std::ostringstream out, err;  // the streams a command writes to
};

}  // namespace pc98drv::internal::test
