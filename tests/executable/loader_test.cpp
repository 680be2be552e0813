/*
 * Checks how an image file becomes a driver in memory and which files are turned away before a
 * byte is written. The tests take BuildImage's image, change a few bytes of a copy, and pass it to
 * ReadImageHead, LoadImage or Session::Create. Refusals are judged by the error and by marker
 * bytes at the load segment, accepted images by the head read back and by what the entries draw.
 */
#include "executable/loader.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "caller/session.h"
#include "driver/image_head.h"
#include "executable/image_builder.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

TEST(Image, loader_relocates_the_driver_name_segment) {
  auto s = Session::CreateBuiltIn();
  // The word at 5 is the segment half of the far pointer at 3. The file holds 875 there, so only
  // an applied relocation gives the load segment plus 875.
  EXPECT_EQ(s->memory().load16(s->loadSegment(), 5), s->loadSegment() + 875);
  EXPECT_EQ(s->head().driverName, "NEC 9801 Graphics  640x400  16 Color");
}

// Works on a copy, so the good image stays whole for the next case; the index is unchecked and
// must lie inside the image.
std::vector<u8> WithByte(std::vector<u8> v, std::size_t at, u8 b) {
  v[at] = b;
  return v;
}

TEST(Loader, refuses_files_that_are_no_driver_image_and_changes_no_memory) {
  const auto good = BuildImage();
  // Byte 9 is the high half of the header size, so 40h claims at least 4000h paragraphs, or 256
  // KiB. E1h is the first byte of entry 0's trap. Byte 1Fh is the high half of the first
  // relocation's segment, which 40h moves far past the load image.
  const std::vector<std::pair<const char*, std::vector<u8>>> cases = {
      {"empty file", {}},
      {"not MZ", WithByte(good, 0, 'X')},
      {"truncated", std::vector<u8>(good.begin(), good.begin() + 700)},
      {"header past the end", WithByte(good, 9, 0x40)},
      {"foreign program", WithByte(good, kMzHeaderBytes, 0x90)},
      {"entry that is no trap", WithByte(good, kMzHeaderBytes + 0xE1, 0x90)},
      {"relocation outside", WithByte(good, 0x1F, 0x40)},
  };
  for (const auto& [what, bytes] : cases) {
    Memory memory;
    // A loaded image would begin with E9h D8h, so 77h followed by the 0 of fresh memory shows that
    // nothing was copied.
    memory.store8(0x2000, 0, 0x77);
    const auto r = LoadImage(bytes, "x.drv", memory, 0x2000);
    EXPECT_FALSE(r.ok()) << what;
    if (!r.ok()) {
      EXPECT_EQ(r.error().text().find('\n'), std::string::npos) << what;
    }
    EXPECT_EQ(memory.load8(0x2000, 0), 0x77) << what;
    EXPECT_EQ(memory.load8(0x2000, 1), 0) << what;
  }
}

std::vector<u8> WithWord(std::vector<u8> v, std::size_t at, u16 w) {
  v[at] = static_cast<u8>(w);
  v[at + 1] = static_cast<u8>(w >> 8);
  return v;
}

// A second relocation, at offset `at` of the load image.
std::vector<u8> WithRelocation(std::vector<u8> v, u16 at) {
  // Word 06h is the relocation count. The first entry fills 1Ch to 1Fh, so the second has its
  // offset at 20h and its segment, here 0, at 22h.
  v = WithWord(std::move(v), 0x06, 2);
  v = WithWord(std::move(v), 0x20, at);
  return WithWord(std::move(v), 0x22, 0);
}

// Images whose code is not what this driver's image holds once relocated, and one whose block
// size wraps past FFFFh paragraphs: each refused with a reason of one line, memory untouched.
TEST(Loader, refuses_broken_driver_code_and_blocks_past_ffffh_paragraphs) {
  const auto good = BuildImage();
  // File positions need the header's length added, while WithRelocation takes offsets in the load
  // image without it.
  const std::size_t code = kMzHeaderBytes;
  const u16 moveRel = EntryCodeOffset(test::EntryIndex("MoveRel"));
  // An entry is six bytes: a three-byte trap ending in its index, then a near jump whose distance
  // is the word at +4. FFFDh is -3, counted from +6, so that jump lands on itself at +3. A
  // relocation count of 80h needs 512 bytes of table, from 1Ch up to 21Ch.
  const std::vector<std::tuple<const char*, std::vector<u8>, const char*>> cases = {
      {"extra paragraphs wrapping the block", WithWord(good, 0x0A, 0xFFFF),
       "more than DOS can give"},
      {"relocation inside the entry table", WithRelocation(good, kEntryTableOffset + 2),
       "relocation 1 at 0075h lies in the driver's code"},
      {"relocation inside an entry's jump", WithRelocation(good, moveRel + 4),
       "lies in the driver's code"},
      {"name segment relocated twice", WithRelocation(good, kDriverNamePointer + 2),
       "relocated more than once"},
      {"entry jumping to itself", WithWord(good, code + moveRel + 4, 0xFFFD),
       "code of MoveRel at 019Bh is not its trap and jump"},
      {"entry trap of another index", WithByte(good, code + moveRel + 2, 30), "code of MoveRel"},
      {"bare retf as the 2-byte stub", WithByte(good, code + ReturnStubOffset(2), 0xCB),
       "return stub at 0058h does not remove 2 bytes"},
      {"last stub removing 16 bytes", WithByte(good, code + ReturnStubOffset(18) + 1, 16),
       "does not remove 18 bytes"},
      {"entry table word moved", WithWord(good, code + kEntryTableOffset, EntryCodeOffset(1)),
       "entry table word 0 is 00E7h, not 00E1h"},
      {"InitDriver's trap changed", WithByte(good, code + kInitDriverOffset + 2, 0), "InitDriver"},
      {"name pointer into the code", WithWord(good, code + kDriverNamePointer, 0x20),
       "DriverName is not at offset 0000h"},
      {"control byte in the sign-on line", WithByte(good, code + kSignOnOffset + 5, 0x07),
       "sign-on line holds the byte 07h at 000Ch"},
      {"'$' inside the sign-on line", WithByte(good, code + kSignOnOffset, '$'), "byte 24h"},
      // The table's words are read from the header alone: one that runs past it is no table.
      {"relocation table running past the header", WithWord(good, 0x18, kMzHeaderBytes - 2),
       "relocation table lies outside the header"},
      {"relocation table after the header", WithWord(good, 0x18, kMzHeaderBytes),
       "relocation table lies outside the header"},
      {"more relocations than the header holds", WithWord(good, 0x06, 0x80),
       "relocation table lies outside the header"},
  };
  for (const auto& [what, bytes, reason] : cases) {
    Memory memory;
    memory.store8(0x2000, 0, 0x77);
    // Reading the head alone must refuse the same files, though the wording is compared only for
    // LoadImage.
    const auto head = ReadImageHead(bytes, "x.drv");
    const auto r = LoadImage(bytes, "x.drv", memory, 0x2000);
    EXPECT_FALSE(head.ok()) << what;
    ASSERT_FALSE(r.ok()) << what;
    EXPECT_NE(r.error().message.find(reason), std::string::npos)
        << what << ": " << r.error().message;
    EXPECT_EQ(r.error().text().find('\n'), std::string::npos) << what;
    EXPECT_EQ(memory.load8(0x2000, 0), 0x77) << what;
    EXPECT_EQ(memory.load8(0x2000, 1), 0) << what;
    EXPECT_FALSE(Session::Create(bytes, "x.drv").ok()) << what;
  }
}

// A file padded to whole 512-byte pages says so with 0 in its last-page word: every byte of its
// last page is the file's, the image loads with the padding behind it and plays as the image
// does.
TEST(Loader, image_padded_to_whole_pages_loads_and_plays) {
  const auto good = BuildImage();
  // With a full last page already, the rounding below would add no padding and the test would
  // prove nothing.
  ASSERT_NE(good.size() % 512, 0u);
  auto padded = good;
  padded.resize((good.size() + 511) / 512 * 512, 0);
  padded = WithWord(padded, 0x02, 0);
  // The page count needs no change, because it already counted the partly filled last page as one.
  ASSERT_EQ(padded[4] | padded[5] << 8, padded.size() / 512);
  const auto head = ReadImageHead(padded, "x.drv");
  ASSERT_TRUE(head.ok()) << head.error().text();
  EXPECT_EQ(head->loadParagraphs, (padded.size() - kMzHeaderBytes + 15) / 16);

  auto played = Session::Create(padded, "x.drv");
  ASSERT_TRUE(played.ok()) << played.error().text();
  auto built = Session::CreateBuiltIn();
  for (Session* s : {played->get(), built.get()}) {
    ASSERT_TRUE(s->init(0xA55A).ok());
    ASSERT_TRUE(test::CallEntry(*s, "OpenGraphics",
                                {test::FarArg(s->callerAlloc(2)), test::WordArg(1),
                                 test::FarArg(s->callerAlloc(2))})
                    .ok());
    ASSERT_TRUE(test::CallEntry(
                    *s, "SetClipWindow",
                    {test::WordArg(0), test::WordArg(0), test::WordArg(639), test::WordArg(399)})
                    .ok());
    ASSERT_TRUE(test::CallEntry(*s, "SetColor", {test::WordArg(4)}).ok());
    ASSERT_TRUE(
        test::CallEntry(*s, "FillRect",
                        {test::WordArg(3), test::WordArg(2), test::WordArg(12), test::WordArg(5)})
            .ok());
  }
  EXPECT_EQ(test::ColorPicture(played->get()->driver(), 2, 1, 12, 6),
            test::ColorPicture(built->driver(), 2, 1, 12, 6));
  // Two blank pictures would also be equal, so this pins the corner at (3, 2); colour 4 is drawn
  // in plane B000h alone and shows as code 2.
  EXPECT_EQ(test::ColorPicture(played->get()->driver(), 2, 1, 4, 2), "0000\n0222\n");
}

// The sign-on line's wording is the maker's: another line of the same form loads and is shown.
TEST(Loader, accepts_another_sign_on_line_of_the_same_form) {
  auto image = BuildImage();
  // Only the form is checked: a printable character passes here, while 07h and '$' are refused in
  // the test of broken code.
  image[kMzHeaderBytes + kSignOnOffset] = 'Q';
  const auto head = ReadImageHead(image, "x.drv");
  ASSERT_TRUE(head.ok()) << head.error().text();
  EXPECT_EQ(head->signOnLine[0], 'Q');
  EXPECT_TRUE(Session::Create(image, "x.drv").ok());
}

}  // namespace
}  // namespace pc98drv::internal
