// The public headers' entry part against the entry table. This file includes the public C++
// header beside internal ones, as any file of the project may: the interface is pc98drv (inline
// namespace api), the internals pc98drv::internal.
#include "script/entry_surface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <pc98drv/pc98drv.hpp>
#include <regex>
#include <type_traits>

#include "driver/driver.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

static_assert(!std::is_same_v<pc98drv::Driver, pc98drv::internal::Driver>);
static_assert(pc98drv::kEntryCount == kEntryCount);

std::string SourceFile(const char* relative) {
  return test::Slurp((std::filesystem::path(PC98DRV_SOURCE_DIR) / relative).string());
}

TEST(EntrySurface, checked_in_headers_are_what_the_table_generates) {
  const struct {
    const char* path;
    HeaderLanguage language;
    std::string body;
  } kHeaders[] = {{"include/pc98drv/pc98drv.h", HeaderLanguage::C, EntryConstantsC()},
                  {"include/pc98drv/pc98drv.hpp", HeaderLanguage::Cpp, EntryMethodsCpp()}};
  for (const auto& h : kHeaders) {
    const std::string text = SourceFile(h.path);
    const std::optional<std::string> generated = WithGeneratedPart(text, h.language, h.body);
    ASSERT_TRUE(generated) << h.path << " lost the marker lines of its entry part";
    EXPECT_TRUE(*generated == text)
        << h.path
        << " is out of date with src/entries/entry_table.cpp: `make docs` writes it again";
  }
}

TEST(EntrySurface, checked_in_assembly_include_is_what_the_table_generates) {
  EXPECT_TRUE(SourceFile("src/entries/entries.inc") == EntryConstantsAsm())
      << "src/entries/entries.inc is out of date with src/entries/entry_table.cpp: `make docs` "
         "writes it again";
  const std::string text = EntryConstantsAsm();
  for (const char* line : {"PC98DRV_ENTRY_LINE equ 28\n", "PC98DRV_BYTES_PUT_IMAGE_REL equ 18\n",
                           "PC98DRV_RESULT_FAR equ 3\n", "PC98DRV_PARAM_CALLER_MAGIC equ 6 ",
                           "PC98DRV_MARKER_LINE equ 5044h ", "PC98DRV_TRAP_VECTOR equ 0F1h\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// The DOS example of docs/dos-program.md stands alone, as a reader's program would, and so names
// its entries' numbers and bytes itself: they must be the table's.
TEST(EntrySurface, dos_example_states_the_numbers_and_bytes_of_the_table) {
  const std::string text = SourceFile("examples/dos/draw.asm");
  const std::regex line("^([A-Z_]+) +equ +([0-9]+) +; (?:removes )?([0-9]+)");
  std::istringstream in(text);
  int named = 0;
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    const EntryInfo* e = nullptr;
    for (const EntryInfo& row : Entries()) {
      if (EntryConstantName(row) == "PC98DRV_ENTRY_" + m[1].str()) e = &row;
    }
    ASSERT_NE(e, nullptr) << l;
    EXPECT_EQ(std::to_string(e->index), m[2].str()) << l;
    EXPECT_EQ(std::to_string(e->bytes), m[3].str()) << l;
    ++named;
  }
  EXPECT_NE(named, 0) << "examples/dos/draw.asm names no entries in the form this test reads";
}

TEST(EntrySurface, constants_and_methods_follow_the_rows) {
  EXPECT_EQ(EntryConstantName(*FindEntry("DrawCTextSizedRel")),
            "PC98DRV_ENTRY_DRAW_C_TEXT_SIZED_REL");
  EXPECT_EQ(Entry(PC98DRV_ENTRY_DRAW_C_TEXT_SIZED_REL).name, "DrawCTextSizedRel");
  EXPECT_EQ(Entry(PC98DRV_ENTRY_SET_HIGHLIGHT_XOR_MODE).name, "SetHighlightXorMode");
  const std::string methods = EntryMethodsCpp();
  // Each argument's type is the one its handler reads: signed words, unsigned words, low bytes
  // as words, far addresses; the result's as well.
  for (const char* signature :
       {"  void SetCursor(std::uint16_t show, std::int16_t x, std::int16_t y) {\n",
        "  void GetScreenLimits(FarPtr maxX, FarPtr maxY) {\n", "  std::uint8_t GetColor() {\n",
        "  FarPtr GetWorkBuffer() {\n",
        "  void NoOperation(std::uint16_t ignored1, std::uint16_t ignored2, std::uint16_t "
        "ignored3) {\n"}) {
    EXPECT_NE(methods.find(signature), std::string::npos) << signature;
  }
  EXPECT_FALSE(WithGeneratedPart("no markers here", HeaderLanguage::C, "x"));
}

TEST(EntrySurface, fuzz_dictionary_names_every_entry_in_table_order) {
  const std::string dict = SourceFile("fuzz/call_script.dict");
  const std::regex line("^\"([A-Za-z]+) \"$");
  std::vector<std::string> names;
  std::istringstream in(dict);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (std::regex_match(l, m, line) && FindEntry(m[1].str()) != nullptr) names.push_back(m[1]);
  }
  std::vector<std::string> expected;
  for (const EntryInfo& e : Entries()) expected.emplace_back(e.name);
  EXPECT_EQ(names, expected) << "fuzz/call_script.dict";
}

}  // namespace
}  // namespace pc98drv::internal
