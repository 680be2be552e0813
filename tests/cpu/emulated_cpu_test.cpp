// The emulated processor's memory map follows the driver's video memory: guest code that reads
// and writes the planes and the text layer reaches the driver's separate buffers, also after the
// driver is pointed at other ones, and leaves the 1 MiB's windows alone.
#include "cpu/emulated_cpu.h"

#include <gtest/gtest.h>

#include <array>

#include "caller/session.h"
#include "support/separate_video.h"

namespace pc98drv::internal {
namespace {

using test::SeparateVideo;

// At caller:0200h: a byte into plane A800h, a word from the end of plane E000h and the 1 MiB behind
// it into BX, a byte of plane B800h into AL, a word into the text layer's attributes (A200h).
constexpr u16 kCode = 0x0200;
constexpr std::array<u8, 42> kProgram = {
    0xB8, 0x00, 0xA8,                          // mov ax, A800h
    0x8E, 0xC0,                                // mov es, ax
    0x26, 0xC6, 0x06, 0x00, 0x00, 0x5A,        // mov byte [es:0000h], 5Ah
    0xB8, 0x00, 0xE0,                          // mov ax, E000h
    0x8E, 0xD8,                                // mov ds, ax
    0x8B, 0x1E, 0xFF, 0x7F,                    // mov bx, [7FFFh]
    0xB8, 0x00, 0xB8,                          // mov ax, B800h
    0x8E, 0xC0,                                // mov es, ax
    0x26, 0xA0, 0x10, 0x00,                    // mov al, [es:0010h]
    0xBA, 0x00, 0xA2,                          // mov dx, A200h
    0x8E, 0xC2,                                // mov es, dx
    0x26, 0xC7, 0x06, 0x02, 0x00, 0x81, 0x00,  // mov word [es:0002h], 0081h
    0xF4,                                      // hlt
};

TEST(EmulatedCpu, guest_code_reaches_the_drivers_separate_video_memory) {
  auto session = Session::CreateBuiltIn();
  Memory& m = session->memory();
  std::array<SeparateVideo, 2> buffers;
  test::MarkFlatVideo(m);
  m.store8(0xE800, 0x0000, 0x12);  // E8000h: the byte behind plane E000h
  for (int i = 0; i < 2; ++i) {
    buffers[i].plane(3)[0x7FFF] = static_cast<u8>(0x34 + i);
    buffers[i].plane(2)[0x0010] = static_cast<u8>(0x77 + i);
  }
  const u16 caller = session->callerSegment();
  for (std::size_t i = 0; i < kProgram.size(); ++i)
    m.store8(caller, static_cast<u16>(kCode + i), kProgram[i]);
  GuestRun run;
  run.start = {caller, kCode};
  run.end = {caller, static_cast<u16>(kCode + kProgram.size() - 1)};
  run.ss = caller;
  run.stackTop = kCallerStackTop;

  // Separate before the processor is made, then pointed at the second buffers.
  session->driver().setVideoMemory(buffers[0].over(m));
  auto cpu = EmulatedCpu::Create(session->driver());
  ASSERT_TRUE(cpu) << cpu.error().text();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    if (i == 1) session->driver().setVideoMemory(buffers[1].over(m));
    Result<Registers> r = (*cpu)->run(run);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->bx, 0x1234 + i);
    EXPECT_EQ(r->ax & 0xFF, 0x77 + i);
    EXPECT_EQ(buffers[i].plane(0)[0], 0x5A);
    EXPECT_EQ(buffers[i].text()[0x2002], 0x81);
    EXPECT_EQ(buffers[i].text()[0x2003], 0x00);
    EXPECT_TRUE(buffers[i].guardsIntact());
  }
  EXPECT_EQ(buffers[0].plane(0)[1], 0);
  EXPECT_TRUE(test::FlatVideoMarked(m));
  // And back to the 1 MiB's own windows.
  session->driver().setVideoMemory(VideoMemory(m));
  m.store8(0xE000, 0x7FFF, 0x56);
  Result<Registers> r = (*cpu)->run(run);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->bx, 0x1256);
  EXPECT_EQ(m.load8(0xA800, 0), 0x5A);
}

}  // namespace
}  // namespace pc98drv::internal
