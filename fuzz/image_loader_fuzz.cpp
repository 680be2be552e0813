// The image loader behind `pc98drv info` (ReadImageHead) and `run --image` (LoadImage through a
// session). The input is either a whole file (first byte odd) or a list of edits to the image
// this build writes (first byte even): byte writes, MZ header words, extra relocations, a new
// length. Checks: the two routes accept the same files; a refusal is one line and leaves memory
// untouched; an accepted image holds this driver's code where the checks say, and its entries
// work through the image on the native route and on the emulated processor.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "caller/session.h"
#include "cpu/cpu_call_path.h"
#include "driver/image_head.h"
#include "entries/init_driver.h"
#include "executable/image_builder.h"
#include "executable/loader.h"
#include "fuzz_support.h"

namespace pc98drv::internal::fuzz {
namespace {

constexpr u16 kLoadSegment = 0x2000;

void Put16(std::vector<u8>& v, std::size_t at, u16 w) {
  if (at + 1 >= v.size()) return;
  v[at] = LowByte(w);
  v[at + 1] = static_cast<u8>(w >> 8);
}

std::vector<u8> Decode(FuzzInput& in) {
  if (in.byte() & 1) {
    const auto rest = in.take(in.remaining());
    return {rest.begin(), rest.end()};
  }
  std::vector<u8> file = BuildImage();
  for (int n = 0; n < 64 && !in.empty(); ++n) {
    const u8 op = in.byte();
    const u16 w = in.word();
    switch (op % 5) {
      case 0:  // one byte of the load image, near its head most often
        if (!file.empty()) {
          const std::size_t at = op & 0x80 ? kMzHeaderBytes + w % 0x200 : w % file.size();
          file[std::min(at, file.size() - 1)] = in.byte();
        }
        break;
      case 1:  // an MZ header word
        Put16(file, (op >> 3) * 2u % 0x20, w);
        break;
      case 2: {  // one relocation more
        const u16 count = static_cast<u16>(file.size() > 7 ? file[6] | file[7] << 8 : 0);
        Put16(file, 0x1C + 4u * count, w);
        Put16(file, 0x1E + 4u * count, in.word() & 0x0FFF);
        Put16(file, 6, static_cast<u16>(count + 1));
        break;
      }
      case 3:  // a word of the load image
        Put16(file, kMzHeaderBytes + w % (kImageBytes + 0x40u), in.word());
        break;
      default:  // a new length, shorter or longer
        file.resize(w % (file.size() + 0x400), in.byte());
        break;
    }
  }
  return file;
}

bool OneLine(const std::string& s) {
  return s.find_first_of("\r\n") == std::string::npos;
}

// The entries through the image: each call must come back to its caller with its bytes removed.
template <class Path>
void CallSome(Path& path, const char* route, CallCounter& counter) {
  const Result<u16> init = path.init(kMagicQuiet);
  if (!init || *init != kResidentParagraphs) Fail(std::string(route) + ": hand-shake failed");
  const std::vector<std::pair<int, std::vector<PushedArg>>> calls = {
      {8, {{5, false}}},                                                               // SetColor 5
      {7, {}},                                                                         // GetColor
      {30, {{10, false}, {20, false}}},                                                // MoveTo
      {44, {{0, false}, {0, false}, {15, false}, {15, false}}},                        // FillRect
      {41, {{0, false}, {0, false}, {9, false}, {4, false}, {5, false}, {1, false}}},  // ThickLine
      {9, {}},                                                                         // GetScale
  };
  for (const auto& [index, args] : calls) {
    counter.calls();
    const Result<CallOutcome> r = path.call(index, args);
    if (!r)
      Fail(std::string(route) + ": an entry of an accepted image failed: " + r.error().text());
    if (r->spAfter != r->spBefore) Fail(std::string(route) + ": an entry left the stack moved");
  }
}

void Check(const std::vector<u8>& file, CallCounter& counter) {
  const Result<ImageHead> head = ReadImageHead(file, "fuzz.drv");
  auto memory = std::make_unique<Memory>();
  const Result<ImageHead> loaded = LoadImage(file, "fuzz.drv", *memory, kLoadSegment);
  if (!head) {
    if (!OneLine(head.error().text())) Fail("multi-line refusal: " + head.error().text());
    if (loaded) Fail("LoadImage accepted what ReadImageHead refused");
  }
  if (!loaded) {
    if (!OneLine(loaded.error().text())) Fail("multi-line refusal: " + loaded.error().text());
    const u8* m = memory->data();
    if (std::any_of(m, m + kMemorySize, [](u8 b) { return b != 0; }))
      Fail("a refused image changed memory");
    if (head && u32{kLoadSegment} * 16 + u32{head->loadParagraphs} * 16 <= kMemorySize)
      Fail("ReadImageHead accepted what LoadImage refused: " + loaded.error().text());
    return;
  }
  // The code the checks stand for, as loaded: everything from the image's start to the last
  // entry's code but the sign-on text and the relocated name segment.
  const std::vector<u8> code = BuildCodeSegment();
  for (u16 i = 0; i < EntryCodeOffset(kEntryCount); ++i) {
    if (i >= kSignOnOffset && i < kReturnStubsOffset - 3) continue;
    if (i == kDriverNamePointer + 2 || i == kDriverNamePointer + 3) continue;
    if (memory->load8(kLoadSegment, i) != code[i]) Fail("accepted code differs at " + Hex(i));
  }
  if (memory->load16(kLoadSegment, kDriverNamePointer + 2) != kLoadSegment + kCodeParagraphs)
    Fail("the name segment was not relocated");

  Result<std::unique_ptr<Session>> session = Session::Create(file, "fuzz.drv");
  if (!session) {
    // Only a block larger than DOS has free may stop an accepted image.
    if (u32{head->loadParagraphs} + head->minExtraParagraphs < 0x8000)
      Fail("an accepted image could not be loaded: " + session.error().text());
    return;
  }
  // The driver's block holds the whole image, and DOS's chain is intact around it.
  Session& s = **session;
  const auto blocks = s.machine().dos.blocks();
  const auto own = std::find_if(blocks.begin(), blocks.end(),
                                [&](const Dos::Block& b) { return b.segment == s.loadSegment(); });
  if (own == blocks.end() || own->paragraphs < head->loadParagraphs)
    Fail("the image was loaded past its block, over DOS's memory");
  CallSome(s, "native", counter);
  Result<std::unique_ptr<Session>> again = Session::Create(file, "fuzz.drv");
  if (!again) Fail("the same image failed to load a second time");
  Result<std::unique_ptr<CpuCallPath>> cpu = CpuCallPath::Create(**again);
  if (!cpu) Fail("no emulated CPU: " + cpu.error().text());
  CallSome(**cpu, "cpu", counter);
}

}  // namespace
}  // namespace pc98drv::internal::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pc98drv::internal::fuzz;
  static CallCounter counter("image_loader");
  counter.input();
  FuzzInput in(data, size);
  Check(Decode(in), counter);
  return 0;
}
