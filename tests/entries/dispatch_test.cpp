#include "entries/dispatch.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "driver/video_memory.h"

namespace pc98drv::internal {
namespace {

// The trap's argument words straight from the stack must be the words pushed, in push order, also
// where the arguments wrap their segment or run from the 1 MiB into a text layer of the caller's;
// and as arguments, each far address one, segment and offset.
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
      // The last argument lies next to the return address; a far address reads offset, segment.
      std::vector<u16> expected;
      EntryArgs pushed;
      u16 at = static_cast<u16>(s.sp + 4);
      for (int i = e.argCount - 1; i >= 0; --i) {
        const u16 low = guest.load16(s.ss, at);
        at = static_cast<u16>(at + 2);
        if (IsFar(e.args[i])) {
          const u16 segment = guest.load16(s.ss, at);
          at = static_cast<u16>(at + 2);
          expected.insert(expected.begin(), {segment, low});
          pushed.values[i] = u32{segment} << 16 | low;
        } else {
          expected.insert(expected.begin(), low);
          pushed.values[i] = low;
        }
      }
      std::array<u16, kMaxEntryBytes / 2> words{};
      ReadEntryWords(guest, e.bytes / 2, s.ss, s.sp, words.data());
      EXPECT_EQ(std::vector<u16>(words.begin(), words.begin() + e.bytes / 2), expected)
          << name << " at " << std::hex << s.ss << ":" << s.sp;
      EXPECT_EQ(ArgsOfWords(e, words.data()).values, pushed.values) << name;
      std::array<u16, kMaxEntryBytes / 2> again{};
      EXPECT_EQ(WordsOfArgs(e, pushed, again.data()), e.bytes / 2) << name;
      EXPECT_EQ(again, words) << name;
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal
