// Reads an MZ file of this driver and places its load image in the machine's memory as the DOS
// load-overlay service does: at a paragraph boundary, with the relocations applied.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/memory.h"
#include "result/result.h"

namespace pc98drv::internal {

// The two kinds of image this driver comes as: entries that trap to an emulator (int F1h), which
// only an emulator that answers the trap runs, and entries of real-mode code, which any PC-98 with
// a 386 or later runs.
enum class ImageKind : u8 { Trap, RealMode };

struct ImageHead {
  ImageKind kind = ImageKind::Trap;
  u16 codeParagraphs = 0;      // from the load segment to the data segment
  u16 dataBytes = 0;           // the data segment, up to the end of the load image
  u16 residentParagraphs = 0;  // what InitDriver keeps: data paragraphs + 2 + code paragraphs
  u16 loadParagraphs = 0;      // load image size, rounded up to paragraphs
  u16 minExtraParagraphs = 0;
  std::vector<FarPtr> relocations;  // segment:offset within the load image
  std::string driverName;
  std::string versionText;
  std::string signOnLine;         // without CR LF '$'
  std::vector<u16> entryOffsets;  // the 52 code offsets
};

// What an emulator that runs only the trap image says of a real-mode one.
inline constexpr std::string_view kRealModeRefusal =
    "this is the real-mode image, which runs as real x86 code: this route answers the trap "
    "image's int F1h (write it with pc98drv image --trap), or play it with run --cpu";

// Checks that `file` is a well-formed MZ image of this driver, of either kind, and reads its head.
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
