#include "machine/dos.h"

#include <algorithm>
#include <optional>
#include <span>

namespace pc98drv::internal {
namespace {

// Control block layout: signature byte, owner word, size word.
constexpr u8 kMiddle = 'M';
constexpr u8 kLast = 'Z';
constexpr u16 kOwnerOffset = 1;
constexpr u16 kSizeOffset = 3;
constexpr int kMaxBlocks = 0xA000;  // more links than paragraphs means the chain loops

}  // namespace

Dos::Dos(Memory& memory, u16 arenaStart, u16 arenaEnd) : memory_(memory), arenaStart_(arenaStart) {
  memory_.store8(arenaStart, 0, kLast);
  memory_.store16(arenaStart, kOwnerOffset, 0);
  memory_.store16(arenaStart, kSizeOffset, static_cast<u16>(arenaEnd - arenaStart - 1));
}

bool Dos::validSignature(u16 mcb) const {
  const u8 s = memory_.load8(mcb, 0);
  return s == kMiddle || s == kLast;
}

std::vector<Dos::Block> Dos::blocks() const {
  std::vector<Block> out;
  u32 mcb = arenaStart_;
  for (int i = 0; i < kMaxBlocks && mcb < 0x10000; ++i) {
    const u16 seg = static_cast<u16>(mcb);
    if (!validSignature(seg)) return {};
    const u16 size = memory_.load16(seg, kSizeOffset);
    out.push_back({static_cast<u16>(seg + 1), size, memory_.load16(seg, kOwnerOffset)});
    if (memory_.load8(seg, 0) == kLast) return out;
    mcb = mcb + size + 1;
  }
  return {};
}

// Joins each free block with the free blocks directly behind it.
void Dos::mergeFree() {
  u32 mcb = arenaStart_;
  for (int i = 0; i < kMaxBlocks && mcb < 0x10000; ++i) {
    const u16 seg = static_cast<u16>(mcb);
    if (!validSignature(seg)) return;
    if (memory_.load8(seg, 0) == kLast) return;
    const u16 size = memory_.load16(seg, kSizeOffset);
    const u32 next = mcb + size + 1;
    if (next >= 0x10000 || !validSignature(static_cast<u16>(next))) return;
    const u16 nextSeg = static_cast<u16>(next);
    if (memory_.load16(seg, kOwnerOffset) == 0 && memory_.load16(nextSeg, kOwnerOffset) == 0) {
      const u16 nextSize = memory_.load16(nextSeg, kSizeOffset);
      memory_.store16(seg, kSizeOffset, static_cast<u16>(size + nextSize + 1));
      memory_.store8(seg, 0, memory_.load8(nextSeg, 0));
      continue;  // the same block may absorb the next one too
    }
    mcb = next;
  }
}

DosResult Dos::record(u8 function, u16 bx, u16 segment, DosResult r, u16 dx) {
  requests_.push_back({function, bx, segment, r, dx});
  if (journal_ != nullptr) journal_->note(PlatformEvent::DosRequest);
  return r;
}

DosResult Dos::allocate(u16 paragraphs) {
  // The choice is made on the chain as it stands with neighbouring free blocks joined; the joins
  // are written only when a block is handed out, so a refusal leaves every control block as it
  // was.
  const auto chain = blocks();
  if (chain.empty()) return record(0x48, paragraphs, 0, {true, kDosErrorArenaDamaged, 0});
  u16 largest = 0;
  std::optional<Block> fit;
  for (std::size_t i = 0; i < chain.size() && !fit; ++i) {
    Block b = chain[i];
    if (b.owner != 0) continue;
    for (; i + 1 < chain.size() && chain[i + 1].owner == 0; ++i)
      b.paragraphs = static_cast<u16>(b.paragraphs + chain[i + 1].paragraphs + 1);
    if (b.paragraphs >= paragraphs) {
      fit = b;
    } else if (b.paragraphs > largest) {
      largest = b.paragraphs;
    }
  }
  if (!fit) return record(0x48, paragraphs, 0, {true, kDosErrorNoMemory, largest});
  mergeFree();
  const Block b = *fit;
  const u16 mcb = static_cast<u16>(b.segment - 1);
  const u8 signature = memory_.load8(mcb, 0);
  if (b.paragraphs != paragraphs) {
    // The rest becomes a free block of its own, even when it has no paragraphs.
    const u16 rest = static_cast<u16>(b.segment + paragraphs);
    memory_.store8(rest, 0, signature);
    memory_.store16(rest, kOwnerOffset, 0);
    memory_.store16(rest, kSizeOffset, static_cast<u16>(b.paragraphs - paragraphs - 1));
    memory_.store8(mcb, 0, kMiddle);
  }
  memory_.store16(mcb, kOwnerOffset, owner_);
  memory_.store16(mcb, kSizeOffset, paragraphs);
  return record(0x48, paragraphs, 0, {false, b.segment, paragraphs});
}

DosResult Dos::free(u16 segment) {
  for (const Block& b : blocks()) {
    if (b.segment == segment) {
      memory_.store16(static_cast<u16>(segment - 1), kOwnerOffset, 0);
      return record(0x49, 0, segment, {false, 0, 0});
    }
  }
  return record(0x49, 0, segment, {true, kDosErrorBadBlock, 0});
}

DosResult Dos::resize(u16 segment, u16 paragraphs) {
  const auto chain = blocks();
  if (chain.empty()) return record(0x4A, paragraphs, segment, {true, kDosErrorArenaDamaged, 0});
  bool found = false;
  for (const Block& b : chain) found = found || b.segment == segment;
  if (!found) return record(0x4A, paragraphs, segment, {true, kDosErrorBadBlock, 0});

  // The block with the free blocks that follow it joined: measured first, written only when the
  // request is granted, so that a refusal changes no control block.
  const u16 mcb = static_cast<u16>(segment - 1);
  u8 signature = memory_.load8(mcb, 0);
  u16 size = memory_.load16(mcb, kSizeOffset);
  while (signature != kLast) {
    const u32 next = u32{mcb} + size + 1;
    if (next >= 0x10000) break;
    const u16 nextSeg = static_cast<u16>(next);
    if (!validSignature(nextSeg) || memory_.load16(nextSeg, kOwnerOffset) != 0) break;
    size = static_cast<u16>(size + memory_.load16(nextSeg, kSizeOffset) + 1);
    signature = memory_.load8(nextSeg, 0);
  }
  if (paragraphs > size) return record(0x4A, paragraphs, segment, {true, kDosErrorNoMemory, size});
  memory_.store8(mcb, 0, signature);
  memory_.store16(mcb, kSizeOffset, size);
  if (paragraphs < size) {
    const u16 rest = static_cast<u16>(segment + paragraphs);
    memory_.store8(rest, 0, memory_.load8(mcb, 0));
    memory_.store16(rest, kOwnerOffset, 0);
    memory_.store16(rest, kSizeOffset, static_cast<u16>(size - paragraphs - 1));
    memory_.store8(mcb, 0, kMiddle);
    memory_.store16(mcb, kSizeOffset, paragraphs);
  }
  return record(0x4A, paragraphs, segment, {false, segment, paragraphs});
}

DosResult Dos::printString(u16 ds, u16 dx) {
  // A string without its '$' stops at the end of its segment rather than running on. It is
  // taken a run of memory at a time: a guest may print 64 KB of no '$' in a loop.
  u32 left = 0x10000;
  u16 offset = dx;
  while (left > 0) {
    const u32 linear = Memory::Linear(ds, offset);
    const u32 run = std::min({left, 0x10000u - offset, kMemorySize - linear});
    const u32 within = linear & 15;
    const std::span<const u8> bytes =
        memory_.window(static_cast<u16>(linear >> 4), within + run).subspan(within);
    const auto end = std::find(bytes.begin(), bytes.end(), static_cast<u8>('$'));
    console_.append(bytes.begin(), end);
    if (end != bytes.end()) break;
    left -= run;
    offset = static_cast<u16>(offset + run);
  }
  return record(0x09, 0, ds, {false, 0x0024, 0}, dx);
}

}  // namespace pc98drv::internal
