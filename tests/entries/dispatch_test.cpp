#include "entries/dispatch.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/video_memory.h"

namespace pc98drv::internal {
namespace {

// The trap's argument words straight from the stack must be what the argument record holds, in
// push order, also where the arguments wrap their segment or run from the 1 MiB into a text
// layer of the caller's.
TEST(Dispatch, stack_words_are_the_arguments_in_push_order_wherever_the_stack_lies) {
  Memory memory;
  std::vector<u8> planes(4 * kPlaneWindow), text(kTextWindow);
  for (u32 i = 0; i < kMemorySize; ++i) memory.data()[i] = static_cast<u8>(i * 7 + i / 251);
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<u8>(i * 13 + 5);
  const VideoMemory video(memory,
                          {planes.data(), planes.data() + kPlaneWindow,
                           planes.data() + 2 * kPlaneWindow, planes.data() + 3 * kPlaneWindow},
                          text.data());
  const GuestMemory guest(video);
  const struct {
    u16 ss, sp;
  } kStacks[] = {{0x2000, 0x0100}, {0x2000, 0xFFF8}, {0x2000, 0xFFFA}, {0x9FFF, 0x0008}};
  for (const char* name : {"OpenGraphics", "GetColor", "PutImageRel", "MoveRel"}) {
    const EntryInfo& e = *FindEntry(name);
    for (const auto& s : kStacks) {
      const EntryArgs args = ReadEntryArgs(guest, e, s.ss, s.sp);
      std::vector<u16> expected;
      for (int i = 0; i < e.argCount; ++i) {
        if (IsFar(e.args[i])) expected.push_back(static_cast<u16>(args.values[i] >> 16));
        expected.push_back(static_cast<u16>(args.values[i]));
      }
      std::array<u16, kMaxEntryBytes / 2> words{};
      ReadEntryWords(guest, e.bytes / 2, s.ss, s.sp, words.data());
      EXPECT_EQ(std::vector<u16>(words.begin(), words.begin() + e.bytes / 2), expected)
          << name << " at " << std::hex << s.ss << ":" << s.sp;
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal
