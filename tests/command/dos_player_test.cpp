#include "command/dos_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "command/exit_codes.h"
#include "support/output_dir.h"

namespace pc98drv::internal::test {
namespace {

namespace fs = std::filesystem;

struct DosPlayer : OutputDirTest {
  int command(const std::string& text, DosPlayerOptions options = {}) {
    std::istringstream in;
    return DosPlayerCommand({script(text), path("CALLS.COM"), std::move(options)}, in, out, err);
  }
};

// What the DOS program cannot hold is refused against the first line that does not fit, with
// exit status 2 and no program written; the script up to the line before it is taken.
TEST_F(DosPlayer, refuses_what_does_not_fit_its_segment_at_the_first_line_that_does_not) {
  // Each call of `run` reuses its scratch memory; the DOS program keeps every call's bytes in its
  // one 64 KB segment.
  std::vector<std::string> lines(3, "SetColor 1\n");
  for (int i = 0; i < 300; ++i) lines.push_back("DrawText \"" + std::string(200, 'x') + "\" 0 0\n");
  std::string text;
  for (const std::string& l : lines) text += l;
  EXPECT_EQ(command(text), kExitBadInput);
  const std::string message = err.str();
  const std::string tail =
      ": error: the script's data does not fit the DOS player's 64 KB segment\n";
  ASSERT_EQ(message.rfind(path("s.calls") + ":", 0), 0u) << message;
  ASSERT_GT(message.size(), tail.size());
  ASSERT_EQ(message.substr(message.size() - tail.size()), tail) << message;
  const int line = std::stoi(message.substr(path("s.calls").size() + 1));
  EXPECT_FALSE(fs::exists(path("CALLS.COM")));
  ASSERT_GT(line, 4);
  ASSERT_LE(line, 303);

  std::string fits;
  for (int i = 0; i + 1 < line; ++i) fits += lines[static_cast<std::size_t>(i)];
  err.str("");
  EXPECT_EQ(command(fits), kExitOk) << err.str();
  EXPECT_LE(Slurp(path("CALLS.COM")).size() + 0x100, kDosPlayerDataEnd);
}

// Errors of the script come through as `run` reports them, and so does a line beyond the 16-bit
// numbers the program gives the trace; nothing is written.
TEST_F(DosPlayer, script_errors_and_lines_it_cannot_number_are_refused) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"SetColor 1\nFrobnicate 2\n", ":2: error: unknown entry or directive 'Frobnicate'\n"},
      {"data a 1\ndata a 2\n", ":2: error: block 'a' is already defined on line 1\n"},
      {std::string(65535, '\n') + "SetColor 1\n",
       ":65536: error: the DOS player numbers lines up to 65535 only\n"},
  };
  for (const auto& c : cases) {
    err.str("");
    EXPECT_EQ(command(c.text), kExitBadInput) << c.error;
    EXPECT_EQ(err.str(), path("s.calls") + c.error);
    EXPECT_FALSE(fs::exists(path("CALLS.COM"))) << c.error;
  }
}

// The header behind the interpreter: the first statement, the image file's name in upper case,
// the paragraphs to leave free. The first statement is the hand-shake with A55Ah that `run`
// makes unless the script begins with its own.
TEST(DosPlayerCode, header_names_the_image_and_the_hand_shake_comes_first) {
  Result<Script> plain = ParseScript("SetColor 3\n", "s.calls");
  Result<Script> own = ParseScript("init 0xA55B\nSetColor 3\n", "s.calls");
  ASSERT_TRUE(plain && own);
  DosPlayerOptions options;
  options.imageName = "drv.exe";
  options.fillMemory = 0x300;
  Result<std::vector<u8>> a = BuildDosPlayer(*plain, options);
  Result<std::vector<u8>> b = BuildDosPlayer(*own, {});
  ASSERT_TRUE(a && b);
  const auto word = [](const std::vector<u8>& v, std::size_t at) {
    return static_cast<unsigned>(v[at] | v[at + 1] << 8);
  };
  const std::string bytes(a->begin(), a->end());
  const std::size_t name = bytes.find("DRV.EXE");
  ASSERT_NE(name, std::string::npos);
  const std::size_t header = name - 8;
  EXPECT_EQ(word(*a, header + 4), 0x300u);                 // --fill-memory
  EXPECT_EQ(word(*b, header + 4), 0xFFFFu);                // none
  const std::size_t statement = word(*a, header) - 0x100;  // the first statement
  EXPECT_EQ((*a)[statement], 2);                           // a hand-shake
  EXPECT_EQ(word(*a, statement + 1), 0u);                  // of line 0
  EXPECT_EQ(word(*a, statement + 3), 0xA55Au);
  EXPECT_EQ(word(*b, statement + 1), 1u);  // the script's own, line 1
  EXPECT_EQ(word(*b, statement + 3), 0xA55Bu);
  EXPECT_EQ((*a)[statement + 5], 1);  // then the call
}

TEST(DosPlayerName, takes_dos_file_names_only) {
  for (const char* good : {"PC98DRV.EXE", "a", "DRIVER_1.B-N", "x.y"}) {
    EXPECT_TRUE(IsDosFileName(good)) << good;
  }
  for (const char* bad : {"", "NINECHARS.EXE", "A.EXEC", "A.", ".EXE", "A B", "A.B.C", "dir/A"}) {
    EXPECT_FALSE(IsDosFileName(bad)) << bad;
  }
}

}  // namespace
}  // namespace pc98drv::internal::test
