// Entry sequences: the input decodes into calls of any of the 52 entries through the image's
// entry table, with words drawn from the extremes or taken raw, and far addresses into a caller
// area filled from the input, into the planes, the work buffer, the scale table, near FFFFh or
// anywhere. After every call two invariants are checked, and a violation names the entry, its
// arguments and the address:
//
// - Writes: no byte changed outside the planes, the text layer, the work buffer and the scale
//   table (as they were before or after the call), the declared output cells of the call, the
//   caller's stack, the hand-shake's parameter block (for `init`) and the DOS control blocks.
// - Reads: the call depends on no memory but the driver's own (image, planes, text layer, work
//   buffer, scale table), the caller's stack, the control blocks, its output cells (which keep
//   what they held when not written) and the bounded lists it was given (a string up to its
//   length or NUL, a point list up to its count or end pair, an image's rows).
//   The same call runs on a twin machine where every other byte is inverted; both must end with
//   the same results, state and memory. A list read past its end, or freed memory read as a
//   table, shows as a difference.
//
// With bit 6 of byte 1 set, both machines keep their planes and text layer in buffers of their own
// (Driver::setVideoMemory), as an emulator does: then the 1 MiB's video ranges are memory the
// driver may neither write nor read, the buffers' guard bytes must stay as they are, and the
// twin's buffers must end as the first machine's.
//
// Input: byte 0 the caller magic of the hand-shake, byte 1 how many bytes of the caller area come
// from the input (8 times its low 6 bits; the rest from a generator seeded by the next word) and
// in bit 6 the form of video memory, then calls: an entry byte
// followed by its arguments, each a word (a selector byte, then a raw word for selectors from
// A0h) or a far address (a selector byte, then a word).
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "caller/session.h"
#include "display/buffers.h"
#include "driver/image_head.h"
#include "entries/entry_table.h"
#include "entries/init_driver.h"
#include "fuzz_support.h"
#include "image/put_image.h"
#include "shapes/points.h"

namespace pc98drv::internal::fuzz {
namespace {

constexpr u16 kAreaBegin = kCallerScratch;  // the caller area the input fills
constexpr u16 kAreaBytes = 0x1000;
constexpr u16 kStackLow = 0xFFC0;  // the caller's stack the native calls use
constexpr int kMaxCalls = 32;      // calls per input: the slowest entries stay well inside a second

const u16 kExtremeWords[] = {0,      1,      2,      3,      4,      5,      7,      8,
                             0xFFFF, 0xFFFE, 0x7FFF, 0x7FFE, 0x8000, 0x8001, 639,    640,
                             399,    400,    319,    199,    16383,  16384,  0xC000, 0xC001,
                             103,    102,    52,     51,     255,    256,    0x0102, 32000};

// Video memory apart from the 1 MiB: the four planes and the text layer, each between guards.
class OwnVideo {
 public:
  static constexpr std::size_t kGuard = 256;
  static constexpr u8 kSentinel = 0xA5;

  OwnVideo() {
    for (int k = 0; k < 5; ++k) {
      const std::size_t at = start(k);
      std::memset(bytes_.data() + at - kGuard, kSentinel, kGuard);
      std::memset(bytes_.data() + at + size(k), kSentinel, kGuard);
    }
  }
  VideoMemory over(Memory& m) {
    return VideoMemory(m, {window(0), window(1), window(2), window(3)}, window(4));
  }
  bool guardsIntact() const {
    for (int k = 0; k < 5; ++k) {
      for (std::size_t i = 0; i < kGuard; ++i) {
        if (bytes_[start(k) - kGuard + i] != kSentinel ||
            bytes_[start(k) + size(k) + i] != kSentinel)
          return false;
      }
    }
    return true;
  }
  std::vector<u8>& bytes() { return bytes_; }

 private:
  // Window k: 0..3 the planes, 4 the text layer.
  static std::size_t size(int k) { return k < 4 ? kPlaneWindow : kTextWindow; }
  static std::size_t start(int k) { return kGuard + std::size_t(k) * (kPlaneWindow + kGuard); }
  u8* window(int k) { return bytes_.data() + start(k); }

  std::vector<u8> bytes_ = std::vector<u8>(start(4) + kTextWindow + kGuard);
};

struct CallArgs {
  std::vector<PushedArg> pushed;
  EntryArgs args;
  std::string text;  // the call as the report writes it
};

class EntrySequence {
 public:
  EntrySequence(const u8* data, std::size_t size, CallCounter& counter)
      : in_(data, size), counter_(counter) {}

  void run() {
    counter_.input();
    const u16 magics[] = {kMagicQuiet, kMagicLoud, 0, 0x1234};
    const u16 magic = in_.pick(magics);
    fillCallerArea();
    if (!init(magic)) return;
    for (int n = 0; n < kMaxCalls && !in_.empty(); ++n) {
      const u8 op = in_.byte();
      if (op >= 0xF8) {
        if (!init(in_.pick(magics))) return;
        continue;
      }
      if (!call(Entry(op % kEntryCount))) return;
    }
  }

 private:
  Memory& memA() { return a_->memory(); }
  Memory& memB() { return b_->memory(); }
  u16 caller() const { return a_->callerSegment(); }

  void fillCallerArea() {
    const u8 form = in_.byte();
    if ((form & 0x40) != 0) {
      ownA_ = std::make_unique<OwnVideo>();
      ownB_ = std::make_unique<OwnVideo>();
      a_->driver().setVideoMemory(ownA_->over(memA()));
      b_->driver().setVideoMemory(ownB_->over(memB()));
      // Marked, so that a clear of the 1 MiB's windows shows as a change.
      for (u32 at : {0xA0000u, 0xA8000u, 0xB0000u, 0xB8000u, 0xE0000u})
        std::memset(memA().data() + at, 0x5A, at == 0xA0000u ? kTextWindow : kPlaneWindow);
    }
    const std::size_t fromInput = std::size_t{form & 0x3Fu} * 8;
    const std::span<const u8> bytes = in_.take(std::min<std::size_t>(fromInput, kAreaBytes));
    u32 x = 0x9E3779B9u ^ in_.word();
    for (u16 i = 0; i < kAreaBytes; ++i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const u8 v = i < bytes.size() ? bytes[i] : static_cast<u8>(x);
      memA().store8(caller(), static_cast<u16>(kAreaBegin + i), v);
    }
  }

  u16 pickWord() {
    const u8 s = in_.byte();
    if (s < 0x60) return kExtremeWords[s % std::size(kExtremeWords)];
    if (s < 0xA0) return static_cast<u16>(s - 0x80);  // -32 .. 31
    return in_.word();
  }

  FarPtr pickFar() {
    const u8 s = in_.byte();
    const u16 w = in_.word();
    const Driver& d = a_->driver();
    switch (s % 10) {
      case 0:
      case 1:
        return {caller(), static_cast<u16>(kAreaBegin + w % kAreaBytes)};
      case 2:  // a list that ends at the end of the area
        return {caller(), static_cast<u16>(kAreaBegin + kAreaBytes - 1 - (w & 0x3F))};
      case 3:
        return {kPlaneSegments[(s / 10) & 3], static_cast<u16>(w & 0x7FFF)};
      case 4:
        return {d.limits.workBuffer.segment, w};
      case 5:
        return {d.state.scaleTableSeg, w};
      case 6:  // near FFFFh: the segment or the offset about to wrap
        return (s & 0x10) != 0 ? FarPtr{0xFFFF, w} : FarPtr{caller(), static_cast<u16>(0xFFF0 | w)};
      case 7:
        return {0x0000, static_cast<u16>(w & 0x3FF)};  // the interrupt vectors
      case 8:
        return {caller(), w};  // anywhere in the caller block, its stack included
      default:
        return {in_.word(), w};
    }
  }

  CallArgs pickArgs(const EntryInfo& e) {
    CallArgs c;
    c.text = std::string(e.name) + "(";
    for (int k = 0; k < e.argCount; ++k) {
      if (k > 0) c.text += ", ";
      if (IsFar(e.args[k])) {
        const FarPtr p = pickFar();
        c.args.values[k] = u32{p.segment} << 16 | p.offset;
        c.pushed.push_back({c.args.values[k], true});
        c.text += Hex(p.segment).substr(0, 4) + ":" + Hex(p.offset).substr(0, 4);
      } else {
        const u16 v = pickWord();
        c.args.values[k] = v;
        c.pushed.push_back({v, false});
        c.text += Hex(v);
      }
    }
    return c.text += ")", c;
  }

  // Bytes of the bounded list at argument k that the entry may read.
  static u32 ListBytes(const GuestMemory& m, const EntryInfo& e, const EntryArgs& args, int k) {
    const FarPtr p = args.far(k);
    switch (e.args[k]) {
      case ArgKind::FarLString:  // the length byte and the characters; the escape byte after 0
        return 1u + std::max<u32>(m.load8(p), 1);
      case ArgKind::FarCString: {  // up to the NUL or the copy limit of the first argument
        const int limit = std::clamp(int{args.sword(0)} + 1, 0, 255);
        int n = 0;
        while (n < limit && m.load8(p, static_cast<u16>(n)) != 0) ++n;
        return static_cast<u32>(std::min(n + 1, limit));
      }
      case ArgKind::FarData:
        if (e.index == 27) {  // PlotPoints: the base pair, then pairs up to the count or (0, 0)
          const int pairs = std::min<int>(args.sword(0), kMaxPointPairs);
          int i = 1;
          for (; i < pairs; ++i) {
            const u16 off = static_cast<u16>(4 * i);
            if (m.load8(p, off) == 0 && m.load8(p, static_cast<u16>(off + 1)) == 0 &&
                m.load8(p, static_cast<u16>(off + 2)) == 0 &&
                m.load8(p, static_cast<u16>(off + 3)) == 0) {
              ++i;
              break;
            }
          }
          return 4u * static_cast<u32>(std::max(i, 1));
        } else {  // PutImageRel: its rows, and the source of an orientation
          const u32 plain = u32{args.word(1)} * args.word(2);
          const u32 turned = (u32{args.word(6)} + 1) * ((u32{args.word(5)} >> 3) + 1);
          return std::min<u32>(std::max(plain, turned), 0x10000);
        }
      default:
        return 0;
    }
  }

  // The planes and the text layer when they lie in the 1 MiB and, when `blocks`, the work buffer
  // and the scale table.
  static void addDriverMemory(RangeSet& set, const Driver& d, bool blocks = true) {
    if (!d.video.separate()) {
      for (u16 seg : kPlaneSegments) set.addFar(seg, 0, kPlaneWindow);
      set.addFar(kTextCharSegment, 0, 2u * kTextCells);
      set.addFar(kTextAttrSegment, 0, 2u * kTextCells);
    }
    if (!blocks) return;
    if (d.limits.workBuffer.segment != 0)
      set.addFar(d.limits.workBuffer.segment, 0, kWorkBufferBytes);
    if (d.state.scaleTableSeg != 0) {
      const u32 bytes = u32{d.scaleTableParagraphs} * 16;
      set.add(Memory::Linear(d.state.scaleTableSeg, 0),
              Memory::Linear(d.state.scaleTableSeg, 0) + bytes);
    }
  }

  // The control blocks as the DOS model walks them: signature, owner and size of each, and the
  // first place that holds no valid control block.
  PC98DRV_FUZZ_UNTRACED void addControlBlocks(RangeSet& set, const Memory& m) {
    u32 mcb = a_->machine().dos.arenaStart();
    for (int i = 0; i < 0xA000 && mcb < 0x10000; ++i) {
      const u16 seg = static_cast<u16>(mcb);
      set.addFar(seg, 0, 5);
      const u8 signature = m.load8(seg, 0);
      if (signature != 'M') break;
      mcb += u32{m.load16(seg, 3)} + 1;
    }
  }

  bool init(u16 magic) {
    memA().store16(caller(), kCallerParamBlock + kParamCallerMagic, magic);
    return checked(
        "init " + Hex(magic), [&](Session& s) { return s.init(magic).ok(); },
        [](RangeSet&, RangeSet&) {}, true);
  }

  bool call(const EntryInfo& e) {
    CallArgs c = pickArgs(e);
    RangeSet lists;
    for (int k = 0; k < e.argCount; ++k) {
      u32 n = ListBytes(a_->driver().guest, e, c.args, k);
      // A list that starts on the caller's stack is measured before the call pushes its own
      // arguments there: its length byte or count may change as the call is made. Any byte of
      // its segment may then be read.
      const u32 at = Memory::Linear(c.args.far(k).segment, c.args.far(k).offset);
      const u32 stack = Memory::Linear(caller(), kStackLow);
      if (n > 0 && at >= stack && at < stack + (0x10000u - kStackLow)) n = 0x10000;
      if (n > 0) lists.addFar(c.args.far(k).segment, c.args.far(k).offset, n);
    }
    RangeSet cells;
    for (int k = 0; k < e.argCount; ++k) {
      const int n = OutputBytes(e.args[k]);
      if (n > 0) cells.addFar(c.args.far(k).segment, c.args.far(k).offset, static_cast<u32>(n));
    }
    counter_.calls();
    return checked(
        c.text,
        [&](Session& s) {
          Result<CallOutcome> r = s.call(e.index, c.pushed);
          if (!r) return false;
          results_[&s == a_.get() ? 0 : 1] = {r->ax, r->dx};
          return true;
        },
        [&](RangeSet& read, RangeSet& written) {
          // An output cell the entry does not write keeps what it held: it is not inverted.
          for (const auto& [b, en] : lists.ranges()) read.add(b, en);
          for (const auto& [b, en] : cells.ranges()) read.add(b, en), written.add(b, en);
        },
        false);
  }

  // Runs one call on both machines with the checks above. `extra(read, written)` adds the
  // call's lists and output cells. False when the call could not be made (the run ends there).
  template <class Call, class Extra>
  bool checked(const std::string& what, Call&& callOn, Extra&& extra, bool handshake) {
    Driver& da = a_->driver();
    RangeSet read, written;
    addDriverMemory(read, da);
    read.add(Memory::Linear(da.codeSegment, 0),
             Memory::Linear(da.codeSegment, 0) + u32{kResidentParagraphs} * 16);
    read.addFar(caller(), kStackLow, 0x10000u - kStackLow);
    addControlBlocks(read, memA());
    addDriverMemory(written, da);
    written.addFar(caller(), kStackLow, 0x10000u - kStackLow);
    addControlBlocks(written, memA());
    if (handshake) {
      read.addFar(caller(), kCallerParamBlock, 10);
      written.addFar(caller(), kCallerParamBlock, 10);
    }
    extra(read, written);
    std::copy(memA().data(), memA().data() + kMemorySize, snapshot_.begin());

    // The twin: the same machine with every byte the call may not read inverted.
    u8* twin = memB().data();
    read.forEach(
        [&](u32 begin, u32 end) { std::memcpy(twin + begin, memA().data() + begin, end - begin); });
    read.forEachGap([&](u32 begin, u32 end) { Inverted(memA().data(), twin, begin, end); });
    CopyDriver(da, b_->driver());
    if (ownA_) ownB_->bytes() = ownA_->bytes();

    const std::size_t requestsA = a_->machine().dos.requests().size();
    const std::size_t requestsB = b_->machine().dos.requests().size();
    const bool madeA = callOn(*a_);
    const bool madeB = callOn(*b_);
    if (madeA != madeB) Fail(what + ": the call was made on one machine only");
    if (!madeA) return false;
    // The control blocks DOS wrote on the way: those of the chain before and after the call, and
    // those its requests name (an output cell may have cut the chain after them).
    RangeSet dosBlocks;
    const auto& logA = a_->machine().dos.requests();
    const auto& logB = b_->machine().dos.requests();
    if (logA.size() - requestsA != logB.size() - requestsB)
      Fail(what + " made a different number of DOS requests on the twin machine");
    for (std::size_t i = requestsA; i < logA.size(); ++i) {
      const DosRequest& q = logA[i];
      const DosRequest& t = logB[requestsB + (i - requestsA)];
      if (q.function != t.function || q.bx != t.bx || q.segment != t.segment ||
          q.result.carry != t.result.carry || q.result.ax != t.result.ax ||
          q.result.bx != t.result.bx) {
        Fail(what + " read memory it was not given: its DOS requests differ on the twin machine");
      }
      if (q.result.carry) continue;
      if (q.function == 0x48) {
        dosBlocks.addFar(static_cast<u16>(q.result.ax - 1), 0, 5);
        dosBlocks.addFar(static_cast<u16>(q.result.ax + q.bx), 0, 5);
      } else if (q.function == 0x49 || q.function == 0x4A) {
        dosBlocks.addFar(static_cast<u16>(q.segment - 1), 0, 5);
        if (q.function == 0x4A) dosBlocks.addFar(static_cast<u16>(q.segment + q.bx), 0, 5);
      }
    }
    for (const auto& [b, e] : dosBlocks.ranges()) written.add(b, e);

    // Writes: nothing changed outside the allowed places.
    addDriverMemory(written, da);
    addControlBlocks(written, memA());
    const u8* now = memA().data();
    written.forEachGap([&](u32 begin, u32 end) {
      const u32 at = FirstDifference(now, snapshot_.data(), begin, end);
      if (at != end) {
        Fail(what + " changed linear " + Hex(at, 5) + " from " + Hex(snapshot_[at], 2) + " to " +
             Hex(now[at], 2) + ", outside every place it may write");
      }
    });
    // Reads: the twin ended the same in everything the call could read, in its output cells and
    // in the control blocks. Blocks allocated by the call are compared from the next call on,
    // when they are memory it may read.
    RangeSet compared = read;
    addControlBlocks(compared, memA());
    for (const auto& [b, e] : dosBlocks.ranges()) compared.add(b, e);
    RangeSet ignored;
    extra(ignored, compared);
    compared.forEach([&](u32 begin, u32 end) {
      const u32 at = FirstDifference(now, twin, begin, end);
      if (at != end) {
        Fail(what + " read memory it was not given: linear " + Hex(at, 5) + " is " +
             Hex(now[at], 2) + " on one machine and " + Hex(twin[at], 2) + " on its twin");
      }
    });
    if (ownA_) {
      if (!ownA_->guardsIntact()) Fail(what + " wrote beside a video window of its own");
      if (ownA_->bytes() != ownB_->bytes())
        Fail(what + " read memory it was not given: its own video memory differs on the twin");
    }
    if (!SameDriver(da, b_->driver()) || results_[0] != results_[1]) {
      Fail(what +
           " read memory it was not given: its result or the driver's state differs on "
           "the twin machine");
    }
    return true;
  }

  // to[i] = ~from[i] for i in begin..end-1, eight bytes at a time where it can.
  PC98DRV_FUZZ_BULK static void Inverted(const u8* from, u8* to, u32 begin, u32 end) {
    for (; begin < end && (begin & 7) != 0; ++begin) to[begin] = static_cast<u8>(~from[begin]);
    for (; begin + 8 <= end; begin += 8) {
      std::uint64_t v;
      std::memcpy(&v, from + begin, 8);
      v = ~v;
      std::memcpy(to + begin, &v, 8);
    }
    for (; begin < end; ++begin) to[begin] = static_cast<u8>(~from[begin]);
  }

  static void CopyDriver(const Driver& from, Driver& to) {
    to.state = from.state;
    to.limits = from.limits;
    to.color = from.color;
    to.writers = from.writers;
    to.text = from.text;
    to.interact = from.interact;
    to.scaleTableParagraphs = from.scaleTableParagraphs;
  }

  PC98DRV_FUZZ_UNTRACED static bool SameDriver(const Driver& a, const Driver& b) {
    const auto& ca = a.interact.cursorSaveArea;
    const auto& cb = b.interact.cursorSaveArea;
    return a.state == b.state && a.limits.workBuffer == b.limits.workBuffer &&
           a.limits.workBufferHigh == b.limits.workBufferHigh &&
           a.color.hwColor == b.color.hwColor && a.color.writeMode == b.color.writeMode &&
           a.color.activeColorMap == b.color.activeColorMap && a.writers == b.writers &&
           a.text.textCopyBuffer == b.text.textCopyBuffer && ca.offset == cb.offset &&
           ca.bytesPerRow == cb.bytesPerRow && ca.rows == cb.rows && ca.saved == cb.saved &&
           ca.shiftedMask == cb.shiftedMask && ca.shiftedImage == cb.shiftedImage &&
           a.scaleTableParagraphs == b.scaleTableParagraphs;
  }

  FuzzInput in_;
  CallCounter& counter_;
  std::unique_ptr<Session> a_ = Session::CreateBuiltIn();
  std::unique_ptr<Session> b_ = Session::CreateBuiltIn();
  std::unique_ptr<OwnVideo> ownA_, ownB_;  // with bit 6 of byte 1: the video memory of each
  std::vector<u8> snapshot_ = std::vector<u8>(kMemorySize);  // memory before the call
  std::array<std::pair<u16, u16>, 2> results_ = {};
};

}  // namespace
}  // namespace pc98drv::internal::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static pc98drv::internal::fuzz::CallCounter counter("entry_sequences");
  pc98drv::internal::fuzz::EntrySequence(data, size, counter).run();
  return 0;
}
