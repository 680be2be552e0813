// Reads an MZ file of this driver and places its load image in the machine's memory as the DOS
// load-overlay service does: at a paragraph boundary, with the relocations applied.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "machine/memory.h"
#include "result/result.h"

namespace pc98drv::internal {

struct ImageHead {
  u16 loadParagraphs = 0;  // load image size, rounded up to paragraphs
  u16 minExtraParagraphs = 0;
  std::vector<FarPtr> relocations;  // segment:offset within the load image
  std::string driverName;
  std::string versionText;
  std::string signOnLine;         // without CR LF '$'
  std::vector<u16> entryOffsets;  // the 52 code offsets
};

// Checks that `file` is a well-formed MZ image of this driver and reads its head.
Result<ImageHead> ReadImageHead(std::span<const u8> file, const std::string& name);
// Loads at `segment`:0 and relocates; changes no memory unless it succeeds.
Result<ImageHead> LoadImage(std::span<const u8> file, const std::string& name, Memory& memory,
                            u16 segment);
// Checks an image that a guest placed at `segment`:0 itself, relocated for that segment, as
// LoadImage checks what it places: the head, every return stub, the entry table and every
// entry's code exactly, and the whole image below 1 MiB.
Result<Ok> CheckPlacedImage(const Memory& memory, u16 segment);
Result<std::vector<u8>> ReadFile(const std::string& path);

}  // namespace pc98drv::internal
