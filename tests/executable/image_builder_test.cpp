// The image this build writes: its head, its data segment, its size, and every entry's return
// through it.
#include "executable/image_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "caller/session.h"
#include "driver/image_head.h"
#include "entries/entry_table.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

std::vector<u8> Code() {
  const auto image = BuildImage();
  return {image.begin() + kMzHeaderBytes, image.end()};
}

TEST(Image, head_bytes_at_0_3_7_57h_and_73h) {
  const auto code = Code();
  ASSERT_EQ(code.size(), kImageBytes);
  // 0: jmp near DBh.
  EXPECT_EQ(code[0], 0xE9);
  EXPECT_EQ(code[1] | code[2] << 8, 0xDB - 3);
  // 3: far address of DriverName in the data segment (875 paragraphs on, before relocation).
  EXPECT_EQ(code[3] | code[4] << 8, 0);
  EXPECT_EQ(code[5] | code[6] << 8, 875);
  // 7: 77 characters, CR, LF, '$'.
  const std::string signOn(code.begin() + 7, code.begin() + 7 + 80);
  EXPECT_EQ(signOn.substr(0, 77), kSignOnText);
  EXPECT_NE(signOn.find("pc98drv"), std::string::npos);
  EXPECT_EQ(signOn.substr(77), "\r\n$");
  // 57h: retf, then retf 2 .. retf 18.
  const std::vector<u8> stubs(code.begin() + 0x57, code.begin() + 0x73);
  std::vector<u8> expected = {0xCB};
  for (u8 n = 2; n <= 18; n += 2) expected.insert(expected.end(), {0xCA, n, 0x00});
  EXPECT_EQ(stubs, expected);
  // 73h: the entry table; entry 0 points at OpenGraphics' trap.
  const u16 open = static_cast<u16>(code[0x73] | code[0x74] << 8);
  EXPECT_EQ(code[open], 0xCD);
  EXPECT_EQ(code[open + 1], kTrapVector);
  EXPECT_EQ(code[open + 2], 0);  // index of OpenGraphics
  // DBh: InitDriver's trap, then the jump to retf 4.
  EXPECT_EQ(std::vector<u8>(code.begin() + 0xDB, code.begin() + 0xDB + 3),
            (std::vector<u8>{0xCD, kTrapVector, 0xFF}));
  const u16 target = static_cast<u16>(0xDB + 6 + (code[0xDB + 4] | code[0xDB + 5] << 8));
  EXPECT_EQ(std::vector<u8>(code.begin() + target, code.begin() + target + 3),
            (std::vector<u8>{0xCA, 4, 0}));
}

TEST(Image, data_segment_holds_name_and_version) {
  const auto code = Code();
  const std::string name(reinterpret_cast<const char*>(&code[kCodeBytes + kDriverNameOffset]));
  EXPECT_EQ(name, "NEC 9801 Graphics  640x400  16 Color");
  const std::string version(reinterpret_cast<const char*>(&code[kCodeBytes + kVersionTextOffset]));
  EXPECT_EQ(version, "   V4.02   12-FEB-91\r\n");
}

TEST(Image, resident_size_is_1205_paragraphs_from_the_segment_sizes) {
  EXPECT_EQ(kCodeBytes, 0x36B0);
  EXPECT_EQ(kDataBytes, 0x1480);
  EXPECT_EQ(kResidentParagraphs, 328 + 2 + 875);
}

// Every entry called through its table word removes exactly the bytes of its argument list and
// returns to the caller with the stack as it was before the arguments were pushed.
TEST(Image, every_entry_removes_exactly_its_bytes_through_the_image) {
  auto s = Session::CreateBuiltIn();
  ASSERT_TRUE(s->init(0xA55A).ok());
  const int expectedBytes[kEntryCount] = {
      10, 0, 10, 0, 0, 0, 8,  0,  2,  0,  2,  8, 4, 6,  4,  0,  0, 16, 6, 8, 4, 10, 10, 8, 4, 2,
      6,  6, 8,  4, 4, 4, 18, 10, 10, 12, 12, 8, 8, 10, 10, 12, 8, 8,  8, 8, 0, 0,  0,  8, 0, 8};
  for (const EntryInfo& e : Entries()) {
    std::vector<PushedArg> args;
    for (int k = 0; k < e.argCount; ++k) {
      if (IsFar(e.args[k])) {
        const FarPtr cell = s->callerAlloc(16);
        for (u16 i = 0; i < 16; ++i)
          s->memory().store8(cell.segment, static_cast<u16>(cell.offset + i), 0);
        args.push_back({u32{cell.segment} << 16 | cell.offset, true});
      } else {
        args.push_back({0, false});
      }
    }
    const Result<CallOutcome> r = s->call(e.index, args);
    ASSERT_TRUE(r.ok()) << e.name << ": " << r.error().text();
    EXPECT_EQ(r->bytesRemoved(), expectedBytes[e.index]) << e.name;
    EXPECT_EQ(r->spAfter, r->spBefore) << e.name;
  }
}

TEST(Image, results_come_back_in_ax_al_and_dx_ax) {
  auto s = Session::CreateBuiltIn();
  ASSERT_TRUE(s->init(0xA55A).ok());
  EXPECT_EQ(test::CallEntry(*s, "GetScale")->ax, 1);
  EXPECT_EQ(test::CallEntry(*s, "GetColor")->ax & 0xFF, 15);
  const Result<CallOutcome> wb = test::CallEntry(*s, "GetWorkBuffer");  // before any open
  EXPECT_EQ(wb->ax, 0);
  EXPECT_EQ(wb->dx, 0);
  const FarPtr word = s->callerAlloc(2), status = s->callerAlloc(2);
  test::CallEntry(*s, "OpenGraphics", {test::FarArg(word), test::WordArg(1), test::FarArg(status)});
  const Result<CallOutcome> after = test::CallEntry(*s, "GetWorkBuffer");
  EXPECT_EQ(after->dx, s->driver().limits.workBuffer.segment);
  EXPECT_NE(after->dx, 0);
  EXPECT_EQ(after->ax, 0);
}

// Code bytes changed after loading (the loader refuses such images) reach the native walk:
// its messages give numbers as the CPU route does, in hexadecimal with an h.
TEST(Image, native_call_errors_give_numbers_in_hexadecimal_with_an_h) {
  const std::pair<u16, u8> cases[] = {{1, 0xF3}, {0, 0x90}, {2, 60}};
  const char* messages[] = {"unknown interrupt F3h at ", "unexpected instruction byte 90h at ",
                            "trap index 3Ch is no entry at "};
  for (int i = 0; i < 3; ++i) {
    auto s = Session::CreateBuiltIn();
    ASSERT_TRUE(s->init(0xA55A).ok());
    s->memory().store8(
        s->loadSegment(),
        static_cast<u16>(EntryCodeOffset(test::EntryIndex("MoveTo")) + cases[i].first),
        cases[i].second);
    const Result<CallOutcome> r = s->call(test::EntryIndex("MoveTo"), {{0, false}, {0, false}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message.rfind(messages[i], 0), 0u) << r.error().message;
  }
}

}  // namespace
}  // namespace pc98drv::internal
