/*
 * Holds the generated entry reference to three things: the checked-in Markdown page, the text the
 * built tool prints, and what the driver draws. Most expectations are exact strings, so a change
 * to the entry table or to the layout of the reference shows up here. The tool is run as a
 * separate process and its output compared with the library's own functions. The last test goes
 * further and plays small scripts, reading the orientation argument's description as data and
 * comparing it with screen pixels.
 */
#include "script/entry_reference.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "command/run_command.h"
#include "display/screen.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

// Runs the built tool through the shell and returns its standard output; standard error is not
// captured. The arguments are pasted into the command unquoted, so the shell splits them at
// spaces. It must be called from inside a running test, whose name becomes the file name, and a
// second call in the same test overwrites the first one's file. A failing exit status is recorded
// without stopping, and whatever was written is still returned.
std::string ToolOutput(const std::string& args) {
  // A file of the test's own, since CTest runs tests side by side.
  const fs::path out =
      fs::path(PC98DRV_BINARY_DIR) / "test-output" /
      (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".out");
  fs::create_directories(out.parent_path());
  const std::string command = std::string(PC98DRV_TOOL) + " " + args + " >" + out.string();
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args;
  return Slurp(out);
}

TEST(EntryReference, checked_in_docs_are_what_the_table_generates) {
  const fs::path doc = fs::path(PC98DRV_SOURCE_DIR) / "docs" / "entries.md";
  EXPECT_EQ(Slurp(doc), EntryReferenceMarkdown())
      << doc << " is out of date with src/entries/entry_table.cpp: `make docs` writes it again";
  EXPECT_EQ(ToolOutput("entries --markdown"), EntryReferenceMarkdown());
}

TEST(EntryReference, one_entry_shows_each_argument_with_kind_and_meaning) {
  EXPECT_EQ(EntryReferenceText(*FindEntry("ThickLineRel")),
            "ThickLineRel: entry 42, removes 8 argument bytes (src/shapes/thick_line.cpp)\n"
            "ThickLine from the current position.\n"
            "\n"
            "Script: ThickLineRel dx dy width endMode\n"
            "Arguments, in the order pushed:\n"
            "  dx       (word)\n"
            "             x of the end point relative to the current position\n"
            "  dy       (word)\n"
            "             y of the end point relative to the current position\n"
            "  width    (word)\n"
            "             the band's width in logical units, made odd\n"
            "  endMode  (low byte)\n"
            "             0 outline; 2 filled with round ends; any other value filled, square\n"
            "Result: none\n");
  // The other shape of the text: no arguments, and a result that has a meaning.
  EXPECT_EQ(EntryReferenceText(*FindEntry("GetWorkBuffer")),
            "GetWorkBuffer: entry 4, removes 0 argument bytes (src/display/buffers.cpp)\n"
            "Returns the address of the 16,384-byte work buffer.\n"
            "\n"
            "Script: GetWorkBuffer\n"
            "Arguments: none\n"
            "Result: far address, the work buffer's far address; 0000:0000 when none is "
            "allocated\n");
  // The lower-case name must find the same entry, so the tool's lookup ignores case here.
  EXPECT_EQ(ToolOutput("entries thicklinerel"), EntryReferenceText(*FindEntry("ThickLineRel")));
}

TEST(EntryReference, list_gives_every_entry_its_usage_in_table_order) {
  const std::string all = EntryReferenceText();
  EXPECT_EQ(ToolOutput("entries"), all);
  std::size_t at = 0;
  for (const EntryInfo& e : Entries()) {
    // The index is right-aligned in two columns: entry 4 is sought as a newline, a space and "4",
    // entry 42 as a newline and "42". The leading newline pins the match to the start of a line.
    std::string line = e.index < 10 ? "\n " : "\n";
    line.append(std::to_string(e.index)).append("  ").append(EntryUsage(e));
    const std::size_t found = all.find(line, at);
    ASSERT_NE(found, std::string::npos) << e.name;
    // Searching on from just past this match makes an entry listed out of table order fail.
    at = found + 1;
  }
  std::istringstream lines(all);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// Names a script and the docs can use as they stand, and texts that keep a Markdown table whole.
TEST(EntryReference, every_row_names_and_explains_its_arguments) {
  const std::regex name("[a-z][A-Za-z0-9]*");
  for (const EntryInfo& e : Entries()) {
    EXPECT_FALSE(e.summary.empty()) << e.name;
    EXPECT_EQ(e.summary.find('|'), std::string_view::npos) << e.name;
    EXPECT_EQ(e.resultMeaning.find('|'), std::string_view::npos) << e.name;
    std::set<std::string_view> seen;
    for (int k = 0; k < e.argCount; ++k) {
      const ArgInfo& a = e.argInfo[k];
      EXPECT_TRUE(std::regex_match(std::string(a.name), name)) << e.name << " " << a.name;
      EXPECT_EQ(a.meaning.find('|'), std::string_view::npos) << e.name << " " << a.name;
      // Several arguments of one entry may be called "ignored"; other names must be unique within
      // it.
      if (a.name != "ignored") {
        EXPECT_TRUE(seen.insert(a.name).second) << e.name << " " << a.name;
      }
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal

namespace pc98drv::internal {
namespace {

// The reference's picture of the orientations, "0 ab/cd, 1 bd/ac, ...", is what PutImageRel
// draws: each letter of a 2 x 2 source drawn alone lands where the picture puts it.
TEST(EntryReference, orientation_picture_is_what_put_image_draws) {
  const EntryInfo& put = *FindEntry("PutImageRel");
  // Argument 7, counted from 0, is the orientation, the last value in the script below.
  const std::string meaning(put.argInfo[7].meaning);
  const std::regex item(R"(([0-7]) ([a-d]{2})/([a-d]{2}))");
  int pictures = 0;
  for (std::sregex_iterator i(meaning.begin(), meaning.end(), item), end; i != end; ++i) {
    ++pictures;
    const std::string drawn = (*i)[2].str() + (*i)[3].str();  // row 0, then row 1
    for (int letter = 0; letter < 4; ++letter) {
      // The source's rows are one byte each: a and b in row 0, c and d in row 1, bits 7 and 6.
      const int row = letter / 2, bit = 7 - letter % 2;
      // Only one pixel of the source is set. For letter c, row is 1 and bit is 7, giving "0 128";
      // for b it is "64 0".
      const std::string source =
          row == 0 ? std::to_string(1 << bit) + " 0" : "0 " + std::to_string(1 << bit);
      const std::string script = "OpenGraphics * 1 *\nSetClipWindow 0 0 639 399\ndata img " +
                                 source + "\nMoveTo 8 8\nPutImageRel @img 2 1 0 0 1 1 " +
                                 (*i)[1].str() + "\n";
      Result<PlayedScript> played = PlayScriptText(script, "o.calls");
      ASSERT_TRUE(played.ok() && !played->failure) << script;
      const IndexedImage screen = ScreenImage(played->session->video());
      // The letter's place in the picture is its expected pixel, counted row by row. In "1 bd/ac"
      // the letter a is at 2, so only (8, 9) may be lit. A letter absent from the picture matches
      // no pixel.
      const std::size_t at = drawn.find(static_cast<char>('a' + letter));
      for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(screen.at(8 + p % 2, 8 + p / 2) != 0, p == static_cast<int>(at))
            << "orientation " << (*i)[1] << ", letter " << static_cast<char>('a' + letter);
      }
    }
  }
  // Without this count, a reworded description that the pattern no longer matches would pass with
  // nothing drawn.
  EXPECT_EQ(pictures, 8) << meaning;
}

}  // namespace
}  // namespace pc98drv::internal
