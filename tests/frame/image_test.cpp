/*
 * Checks the driver file that BuildImage makes, and how it is loaded, called and refused. The
 * first tests read the file's bytes without running anything; the next load it through a Session
 * and call entries by index. The Loader tests alter a good image: damage must give a one-line
 * error and leave memory unchanged, while another sign-on line still loads. The last test runs the
 * command-line tool and looks at its exit codes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>

#include "core/image_head.h"
#include "display/buffers.h"
#include "frame/entry_table.h"
#include "host/image_builder.h"
#include "host/loader.h"
#include "host/session.h"

namespace pc98drv {
namespace {

// Drops the MZ header, so an index into the result is an offset in the code segment. Nothing is
// relocated yet: segment words still count from the start of the image.
std::vector<u8> Code() {
  const auto image = BuildImage();
  return {image.begin() + kMzHeaderBytes, image.end()};
}

TEST(Image, head_bytes_at_0_3_7_57h_and_73h) {
  const auto code = Code();
  ASSERT_EQ(code.size(), kImageBytes);
  // 0: jmp near DBh.
  EXPECT_EQ(code[0], 0xE9);
  // Words are stored low byte first. A near jump counts from the instruction after it, here at 3,
  // so reaching DBh takes a displacement of D8h.
  EXPECT_EQ(code[1] | code[2] << 8, 0xDB - 3);
  // 3: far address of DriverName in the data segment (875 paragraphs on, before relocation).
  EXPECT_EQ(code[3] | code[4] << 8, 0);
  // 875 paragraphs of 16 bytes are 14,000 bytes, or 36B0h: the data segment begins right where the
  // code ends.
  EXPECT_EQ(code[5] | code[6] << 8, 875);
  // 7: 77 characters, CR, LF, '$'.
  const std::string signOn(code.begin() + 7, code.begin() + 7 + 80);
  EXPECT_EQ(signOn.substr(0, 77), kSignOnText);
  EXPECT_NE(signOn.find("pc98drv"), std::string::npos);
  EXPECT_EQ(signOn.substr(77), "\r\n$");
  // 57h: retf, then retf 2 .. retf 18.
  const std::vector<u8> stubs(code.begin() + 0x57, code.begin() + 0x73);
  std::vector<u8> expected = {0xCB};
  // The count of CAh is a 16-bit word, so each of these stubs takes 3 bytes. With the bare retf
  // that makes 1 + 9 * 3 = 28 bytes, 57h to 72h, and puts retf 4 at 5Bh.
  for (u8 n = 2; n <= 18; n += 2) expected.insert(expected.end(), {0xCA, n, 0x00});
  EXPECT_EQ(stubs, expected);
  // 73h: the entry table; entry 0 points at OpenGraphics' trap.
  const u16 open = static_cast<u16>(code[0x73] | code[0x74] << 8);
  // CDh is the INT opcode. The vector follows it, then a byte that is data, not an instruction:
  // the entry's index.
  EXPECT_EQ(code[open], 0xCD);
  EXPECT_EQ(code[open + 1], kTrapVector);
  EXPECT_EQ(code[open + 2], 0);  // index of OpenGraphics
  // DBh: InitDriver's trap, then the jump to retf 4.
  EXPECT_EQ(std::vector<u8>(code.begin() + 0xDB, code.begin() + 0xDB + 3),
            (std::vector<u8>{0xCD, kTrapVector, 0xFF}));
  // The displacement counts from DBh + 6 = E1h. The stub lies before that, so the displacement is
  // negative, FF7Ah, and the sum 1005Bh has to be cut to 16 bits to give 5Bh.
  const u16 target = static_cast<u16>(0xDB + 6 + (code[0xDB + 4] | code[0xDB + 5] << 8));
  EXPECT_EQ(std::vector<u8>(code.begin() + target, code.begin() + target + 3),
            (std::vector<u8>{0xCA, 4, 0}));
}

TEST(Image, data_segment_holds_name_and_version) {
  const auto code = Code();
  // This constructor reads up to the first NUL, so a match also proves that the text is terminated
  // right after its last character.
  const std::string name(reinterpret_cast<const char*>(&code[kCodeBytes + kDriverNameOffset]));
  EXPECT_EQ(name, "NEC 9801 Graphics  640x400  16 Color");
  const std::string version(reinterpret_cast<const char*>(&code[kCodeBytes + kVersionTextOffset]));
  EXPECT_EQ(version, "   V4.02   12-FEB-91\r\n");
}

TEST(Image, resident_size_is_1205_paragraphs_from_the_segment_sizes) {
  EXPECT_EQ(kCodeBytes, 0x36B0);
  EXPECT_EQ(kDataBytes, 0x1480);
  // In paragraphs, 1480h bytes of data are 328 and 36B0h bytes of code are 875; with the 2 on top
  // the sum is 1205.
  EXPECT_EQ(kResidentParagraphs, 328 + 2 + 875);
}

TEST(Image, loader_relocates_the_driver_name_segment) {
  auto s = Session::CreateBuiltIn();
  // The far address at 3 has its segment word at 5. The file holds 875 there, and loading adds the
  // load segment to it.
  EXPECT_EQ(s->memory().load16(s->loadSegment(), 5), s->loadSegment() + 875);
  EXPECT_EQ(s->head().driverName, "NEC 9801 Graphics  640x400  16 Color");
}

// Every entry called through its table word removes exactly the bytes of its argument list and
// returns to the caller with the stack as it was before the arguments were pushed.
TEST(Image, every_entry_removes_exactly_its_bytes_through_the_image) {
  auto s = Session::CreateBuiltIn();
  ASSERT_TRUE(s->init(0xA55A).ok());
  // Indexed by entry and independent of e.bytes, so a wrong argument list in the table shows up
  // here. A word counts 2 bytes and a far address 4: OpenGraphics takes far, word, far, which
  // makes 10.
  const int expectedBytes[kEntryCount] = {
      10, 0, 10, 0, 0, 0, 8,  0,  2,  0,  2,  8, 4, 6,  4,  0,  0, 16, 6, 8, 4, 10, 10, 8, 4, 2,
      6,  6, 8,  4, 4, 4, 18, 10, 10, 12, 12, 8, 8, 10, 10, 12, 8, 8,  8, 8, 0, 0,  0,  8, 0, 8};
  for (const EntryInfo& e : Entries()) {
    std::vector<PushedArg> args;
    for (int k = 0; k < e.argCount; ++k) {
      if (IsFar(e.args[k])) {
        // Each far argument gets a zeroed cell of its own, so a write through one address cannot
        // change what is read through another.
        const FarPtr cell = s->hostAlloc(16);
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
  EXPECT_EQ(s->call(9, {})->ax, 1);               // GetScale
  // Only AL is compared; the mask keeps whatever AH holds out of the result.
  EXPECT_EQ(s->call(7, {})->ax & 0xFF, 15);       // GetColor
  const Result<CallOutcome> wb = s->call(4, {});  // GetWorkBuffer before any open
  EXPECT_EQ(wb->ax, 0);
  EXPECT_EQ(wb->dx, 0);
  const FarPtr word = s->hostAlloc(2), status = s->hostAlloc(2);
  // Opening changes what entry 4 returns: 0:0 before, and afterwards the work buffer's segment in
  // DX with offset 0 in AX.
  s->call(0, {{u32{word.segment} << 16 | word.offset, true},
              {1, false},
              {u32{status.segment} << 16 | status.offset, true}});
  const Result<CallOutcome> after = s->call(4, {});
  EXPECT_EQ(after->dx, s->driver().limits.workBuffer.segment);
  EXPECT_NE(after->dx, 0);
  EXPECT_EQ(after->ax, 0);
}

// Code bytes changed after loading (the loader refuses such images) reach the native walk:
// its messages give numbers as the CPU route does, in hexadecimal with an h.
TEST(Image, native_call_errors_give_numbers_in_hexadecimal_with_an_h) {
  // Offset within the code of entry 30, and the byte put there: 1 is the vector, 0 the opcode, 2
  // the index. 60 is 3Ch, past the last index, 51.
  const std::pair<u16, u8> cases[] = {{1, 0xF3}, {0, 0x90}, {2, 60}};
  const char* messages[] = {"unknown interrupt F3h at ", "unexpected instruction byte 90h at ",
                            "trap index 3Ch is no entry at "};
  for (int i = 0; i < 3; ++i) {
    // A new session for each case, since a patched byte would stay in memory and spoil the next
    // one.
    auto s = Session::CreateBuiltIn();
    ASSERT_TRUE(s->init(0xA55A).ok());
    s->memory().store8(s->loadSegment(), static_cast<u16>(EntryCodeOffset(30) + cases[i].first),
                       cases[i].second);
    const Result<CallOutcome> r = s->call(30, {{0, false}, {0, false}});
    ASSERT_FALSE(r.ok());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the address after "at" is left open.
    EXPECT_EQ(r.error().message.rfind(messages[i], 0), 0u) << r.error().message;
  }
}

// Works on a copy, so the caller's good image stays whole for the next case. `at` must lie inside
// the vector.
std::vector<u8> WithByte(std::vector<u8> v, std::size_t at, u8 b) {
  v[at] = b;
  return v;
}

TEST(Loader, refuses_files_that_are_no_driver_image_and_changes_no_memory) {
  const auto good = BuildImage();
  // Byte 9 is the high byte of the header size in paragraphs, so 40h claims a header of at least
  // 256 KB. Byte 1Fh is the high byte of the first relocation's segment, which moves its target
  // equally far out. E1h is where entry 0's trap starts.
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
    // Two marks reveal a stray write: 77h at byte 0 and the zero of fresh memory at byte 1.
    // Copying the good image would leave E9h and D8h there.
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
  // Relocations take four bytes, offset then segment, the first at 1Ch. The count at 06h becomes 2
  // and the new one fills 20h to 23h.
  v = WithWord(std::move(v), 0x06, 2);
  v = WithWord(std::move(v), 0x20, at);
  return WithWord(std::move(v), 0x22, 0);
}

// Images whose code is not what this driver's image holds once relocated, and one whose block
// size wraps past FFFFh paragraphs: each refused with a reason of one line, memory untouched.
TEST(Loader, refuses_broken_driver_code_and_blocks_past_ffffh_paragraphs) {
  const auto good = BuildImage();
  const std::size_t code = kMzHeaderBytes;
  const u16 moveRel = EntryCodeOffset(31);
  // The third field must appear in the message, so no case passes by being refused for another
  // reason. FFFFh extra paragraphs plus 1,203 of code and data make 66,738, which would look like
  // 1,202 in 16 bits. The displacement FFFDh is -3 from the end of MoveRel's jump, so that jump
  // lands on itself.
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
  };
  for (const auto& [what, bytes, reason] : cases) {
    Memory memory;
    memory.store8(0x2000, 0, 0x77);
    // The head reader, the loader and Session::Create have to agree: each must refuse every one of
    // these images.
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

// The sign-on line's wording is the maker's: another line of the same form loads and is shown.
TEST(Loader, accepts_another_sign_on_line_of_the_same_form) {
  auto image = BuildImage();
  image[kMzHeaderBytes + kSignOnOffset] = 'Q';
  const auto head = ReadImageHead(image, "x.drv");
  ASSERT_TRUE(head.ok()) << head.error().text();
  EXPECT_EQ(head->signOnLine[0], 'Q');
  EXPECT_TRUE(Session::Create(image, "x.drv").ok());
}

int RunTool(const std::string& args) {
  const int status =
      std::system((std::string(PC98DRV_TOOL) + " " + args + " >/dev/null 2>&1").c_str());
  // -1 stands for a tool that did not exit normally, such as one ended by a signal; it matches
  // neither 0 nor 2.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Tool, info_on_a_foreign_file_exits_2_and_on_the_image_0) {
  const std::string dir = PC98DRV_BINARY_DIR;
  const std::string image = dir + "/image_test.drv", foreign = dir + "/image_test.txt";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // tool opens it.
  std::ofstream(foreign) << "plain text, no MZ header\n";
  EXPECT_EQ(RunTool("image -o " + image), 0);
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
  // Starts from a fresh image, so the return stub is whole again and only the block size can cause
  // the refusal.
  bad = WithWord(BuildImage(), 0x0A, 0xFFFF);
  std::ofstream(broken, std::ios::binary)
      .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
  EXPECT_EQ(RunTool("info " + broken), 2);
  // The loader behind `run --image`: a foreign file stops the run before anything is written.
  const std::string script = dir + "/image_test.calls", png = dir + "/image_test.png";
  std::ofstream(script) << "FillRect 0 0 10 10\n";
  // A picture left by an earlier run would satisfy the check below. It is removed again before the
  // refused run, whose check needs it absent.
  std::remove(png.c_str());
  EXPECT_EQ(RunTool("run " + script + " --image " + image + " --png " + png), 0);
  EXPECT_TRUE(std::ifstream(png).good());
  std::remove(png.c_str());
  EXPECT_EQ(RunTool("run " + script + " --image " + foreign + " --png " + png), 2);
  EXPECT_FALSE(std::ifstream(png).good());
}

}  // namespace
}  // namespace pc98drv
