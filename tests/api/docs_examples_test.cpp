// The documents show only code that builds: every C, C++ and CMake block of the README, of
// docs/embedding.md and of docs/save-states.md is a verbatim part of a file the tests compile
// (examples/*.c and *.cpp, the consumer projects under tests/install/), and every Python block
// of docs/python.md a part of the example the tests run (examples/*.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Block {
  std::string language;
  std::string code;
  int line;
};

// Fenced blocks whose opening fence names a language; the code without its fences.
std::vector<Block> CodeBlocks(const std::string& markdown) {
  std::vector<Block> blocks;
  std::istringstream in(markdown);
  std::string line;
  Block* open = nullptr;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.rfind("```", 0) == 0) {
      if (open != nullptr) {
        open = nullptr;
      } else {
        blocks.push_back({line.substr(3), "", number});
        open = &blocks.back();
      }
    } else if (open != nullptr) {
      open->code += line + "\n";
    }
  }
  return blocks;
}

class DocumentTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DocumentTest, every_code_block_is_part_of_a_compiled_example) {
  const fs::path root = PC98DRV_SOURCE_DIR;
  std::vector<std::string> sources;
  for (const fs::directory_entry& e : fs::directory_iterator(root / "examples")) {
    if (e.path().extension() == ".c" || e.path().extension() == ".cpp" ||
        e.path().extension() == ".py")
      sources.push_back(Read(e.path()));
  }
  for (const fs::directory_entry& e : fs::directory_iterator(root / "tests" / "install")) {
    if (e.is_directory() && fs::exists(e.path() / "CMakeLists.txt"))
      sources.push_back(Read(e.path() / "CMakeLists.txt"));
  }
  const std::vector<Block> blocks = CodeBlocks(Read(root / GetParam()));
  int checked = 0;
  for (const Block& b : blocks) {
    if (b.language != "c" && b.language != "cpp" && b.language != "cmake" && b.language != "python")
      continue;
    ++checked;
    bool found = false;
    for (const std::string& s : sources) found = found || s.find(b.code) != std::string::npos;
    EXPECT_TRUE(found) << GetParam() << ":" << b.line << ": this " << b.language
                       << " block is in no compiled example:\n"
                       << b.code;
  }
  EXPECT_GT(checked, 0) << GetParam() << " shows no code";
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentTest,
                         ::testing::Values("README.md", "docs/embedding.md", "docs/save-states.md",
                                           "docs/python.md"));

}  // namespace
