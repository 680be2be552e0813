#include "entries/entry_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <string_view>

#include "caller/session.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

TEST(EntryTable, names_are_found_without_regard_to_case) {
  ASSERT_NE(FindEntry("linerel"), nullptr);
  EXPECT_EQ(FindEntry("LINEREL")->index, 29);
  EXPECT_EQ(FindEntry("PutImageRel")->bytes, 18);
  EXPECT_EQ(FindEntry("DrawArc")->bytes, 16);
  EXPECT_EQ(FindEntry("NoSuchEntry"), nullptr);
}

// Callers reach the entries by number, so the numbering is the interface. It is pinned here, once,
// and the other tests call entries by name.
TEST(EntryTable, entries_keep_their_numbers) {
  const std::string_view names[kEntryCount] = {
      "OpenGraphics",
      "CloseGraphics",
      "OpenBuffers",
      "ReleaseBuffers",
      "GetWorkBuffer",
      "ShowSignOn",
      "GetScreenLimits",
      "GetColor",
      "SetColor",
      "GetScale",
      "SetScale",
      "SetClipWindow",
      "SetOrigin",
      "SetCursor",
      "SetCursorStyle",
      "SaveState",
      "RestoreState",
      "DrawArc",
      "NoOperation",
      "BoldLine",
      "BoldLineRel",
      "DrawOval",
      "DrawOvalRel",
      "DashedLine",
      "DashedLineRel",
      "DotGrid",
      "DotGridAt",
      "PlotPoints",
      "Line",
      "LineRel",
      "MoveTo",
      "MoveRel",
      "PutImageRel",
      "DrawCText",
      "DrawCTextRel",
      "DrawCTextSized",
      "DrawCTextSizedRel",
      "DrawText",
      "DrawTextRel",
      "DrawTextSized",
      "DrawTextSizedRel",
      "ThickLine",
      "ThickLineRel",
      "EraseRect",
      "FillRect",
      "InvertRect",
      "SetHighlightXorMode",
      "SetNormalMode",
      "SetXorMode",
      "SaveRect",
      "RestoreRect",
      "DumpBand",
  };
  ASSERT_EQ(Entries().size(), std::size(names));
  for (int i = 0; i < kEntryCount; ++i) {
    EXPECT_EQ(Entry(i).index, i);
    EXPECT_EQ(Entry(i).name, names[i]) << i;
  }
}

// Every entry runs through the image with an output cell for each far address and returns.
TEST(EntryTable, every_entry_is_callable_through_the_image) {
  auto s = Session::CreateBuiltIn();
  ASSERT_TRUE(s->init(0xA55A).ok());
  for (const EntryInfo& e : Entries()) {
    std::vector<PushedArg> args;
    for (int k = 0; k < e.argCount; ++k) {
      const FarPtr cell = s->callerAlloc(16);
      args.push_back(
          {IsFar(e.args[k]) ? (u32{cell.segment} << 16 | cell.offset) : 0u, IsFar(e.args[k])});
    }
    EXPECT_TRUE(s->call(e.index, args).ok()) << e.name;
  }
}

// An entry the table says keeps the screen leaves every plane and the text layer as they were,
// whatever its arguments; the others are the ones an emulator must show a new frame after.
TEST(EntryTable, entries_that_keep_the_screen_leave_planes_and_text_as_they_were) {
  auto s = Session::CreateBuiltIn();
  ASSERT_TRUE(s->init(0xA55A).ok());
  const FarPtr cell = s->callerAlloc(16);
  const u32 far = u32{cell.segment} << 16 | cell.offset;
  ASSERT_TRUE(
      s->call(FindEntry("OpenGraphics")->index, {{far, true}, {1, false}, {far, true}}).ok());
  ASSERT_TRUE(s->call(FindEntry("SetClipWindow")->index,
                      {{0, false}, {0, false}, {639, false}, {399, false}})
                  .ok());
  ASSERT_TRUE(
      s->call(FindEntry("FillRect")->index, {{8, false}, {8, false}, {200, false}, {100, false}})
          .ok());
  const auto screen = [&] {
    std::vector<u8> bytes;
    for (int k = 0; k < 4; ++k) {
      const u8* p = s->video().plane(k).base();
      bytes.insert(bytes.end(), p, p + kPlaneWindow);
    }
    bytes.insert(bytes.end(), s->video().text(), s->video().text() + kTextWindow);
    return bytes;
  };
  for (const EntryInfo& e : Entries()) {
    if (e.changesScreen) continue;
    for (const u16 value : {u16{0}, u16{3}, u16{300}, u16{0xFFFF}}) {
      std::vector<PushedArg> args;
      for (int k = 0; k < e.argCount; ++k) args.push_back({value, false});
      const std::vector<u8> before = screen();
      ASSERT_TRUE(s->call(e.index, args).ok()) << e.name;
      EXPECT_TRUE(screen() == before) << e.name << " changed the screen with " << value;
    }
  }
}

// The file a row names is where the entry's definition stands, so a reader finds it in one step.
TEST(EntryTable, each_row_names_the_file_that_defines_its_entry) {
  for (const EntryInfo& e : Entries()) {
    const std::string path = std::string(PC98DRV_SOURCE_DIR) + "/src/" + std::string(e.file);
    ASSERT_TRUE(std::filesystem::exists(path)) << e.name << ": no file " << path;
    const std::string text = test::Slurp(path);
    const std::regex definition("\\n[A-Za-z0-9_]+ " + std::string(e.name) + "\\(Driver&");
    EXPECT_TRUE(std::regex_search(text, definition)) << e.name << " is not defined in " << e.file;
  }
}

}  // namespace
}  // namespace pc98drv::internal
