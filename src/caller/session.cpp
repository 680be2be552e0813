/*
 * Assembles a machine, loads the image into it and joins driver and native caller to it. The order
 * matters: the blocks are allocated before the image is loaded, and the driver exists before the
 * caller that refers to it. Create hands over a session only when all steps succeeded. Afterwards
 * the scratch area serves data that the caller passes by far address.
 */
#include "caller/session.h"

#include "driver/image_head.h"
#include "executable/image_builder.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {

Result<std::unique_ptr<Session>> Session::Create(std::span<const u8> image,
                                                 const std::string& name) {
  Result<ImageHead> head = ReadImageHead(image, name);
  if (!head) return head.error();
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<Session> s(new Session());
  s->machine_ = std::make_unique<Machine>();
  Dos& dos = s->machine_->dos;
  const DosResult caller = dos.allocate(kCallerParagraphs);
  // ReadImageHead refuses a block past FFFFh paragraphs, so the sum is the request as it stands.
  const u32 paragraphs = u32{head->loadParagraphs} + head->minExtraParagraphs;
  if (paragraphs > 0xFFFF)
    return Error{"the image asks for a larger block than DOS can give", name};
  const DosResult block = dos.allocate(static_cast<u16>(paragraphs));
  if (caller.carry || block.carry) return Error{"no memory for the caller or the driver", name};
  s->callerSegment_ = caller.ax;
  s->loadSegment_ = block.ax;
  Result<ImageHead> loaded = LoadImage(image, name, s->machine_->memory, s->loadSegment_);
  if (!loaded) return loaded.error();
  s->head_ = std::move(*loaded);
  s->setBlocks(s->machine_->memory, s->callerSegment_, s->loadSegment_);
  s->machine_->memory.store8(s->callerSegment_, kCallerReturnOffset, 0xF4);  // hlt
  s->driver_ = std::make_unique<Driver>(*s->machine_, s->loadSegment_, WritersFor(WriteMode::Or));
  s->caller_ = std::make_unique<NativeCaller>(*s->driver_, s->callerSegment_, kCallerStackTop,
                                              FarPtr{s->callerSegment_, kCallerReturnOffset});
  // The two allocations above belong to the set-up and should not count among the requests made
  // later.
  s->machine_->dos.clearRequests();
  return s;
}

std::unique_ptr<Session> Session::CreateBuiltIn() {
  const std::vector<u8> image = BuildImage();
  auto s = Create(image, "built-in image");
  return std::move(s.value());
}

FarPtr Session::callerAlloc(u16 bytes) {
  // The sum is taken in 32 bits so that it cannot wrap. At DFF0h a request for 20h would end at
  // E010h, past E000h, so it starts again at 0100h and overwrites what was put there earlier;
  // addresses handed out before are then stale.
  if (u32{scratchNext_} + bytes > kCallerScratchEnd) scratchNext_ = kCallerScratch;
  const FarPtr p{callerSegment_, scratchNext_};
  // Rounded up to a word, 5 bytes taking 6, so every block starts at an even offset. The limit is
  // even too, so the rounding cannot pass it.
  scratchNext_ = static_cast<u16>(scratchNext_ + ((bytes + 1u) & ~1u));
  return p;
}

FarPtr Session::callerBytes(std::span<const u8> bytes) {
  const FarPtr p = callerAlloc(static_cast<u16>(bytes.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i)
    memory().store8(p.segment, static_cast<u16>(p.offset + i), bytes[i]);
  return p;
}

}  // namespace pc98drv::internal
