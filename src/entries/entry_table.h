// The one description of the 52 entries: index, name, argument kinds in the order pushed, bytes
// removed, result kind, handler and the file that defines it, and for the reader what the entry
// does, each argument's name and meaning and the result's meaning. The dispatcher, the image
// builder, `pc98drv info` and `pc98drv entries`, docs/entries.md, the script runner and the tests
// all read it. This is the top of the driver: the one place that knows every entry.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "core/image_head.h"
#include "machine/memory.h"

namespace pc98drv::internal {

class Driver;

enum class ArgKind : u8 {
  Word,        // 16-bit value
  LowByte,     // 16-bit word of which only the low 8 bits count
  FarData,     // far address of data the entry only reads (image, point list)
  FarLString,  // far address of a length-prefixed string
  FarCString,  // far address of a NUL-terminated string
  FarOutByte,  // far address of a byte the entry writes (status)
  FarOutWord,  // far address of a word the entry writes
  FarOutBand,  // far address of a 6-byte band descriptor the entry writes
};

constexpr bool IsFar(ArgKind k) {
  return k >= ArgKind::FarData;
}
constexpr int ArgBytes(ArgKind k) {
  return IsFar(k) ? 4 : 2;
}
// Bytes an entry writes through a far-address argument of this kind.
constexpr int OutputBytes(ArgKind k) {
  return k == ArgKind::FarOutByte   ? 1
         : k == ArgKind::FarOutWord ? 2
         : k == ArgKind::FarOutBand ? 6
                                    : 0;
}

enum class ResultKind : u8 { None, Word, Byte, Far };

inline constexpr int kMaxEntryArgs = 8;

// Arguments as read from the stack, in the order pushed; a far address is one argument.
struct EntryArgs {
  std::array<u32, kMaxEntryArgs> values =
      {};  // word in the low 16 bits; far: segment << 16 | offset
  u16 word(int i) const { return static_cast<u16>(values[i]); }
  i16 sword(int i) const { return static_cast<i16>(static_cast<u16>(values[i])); }
  FarPtr far(int i) const {
    return {static_cast<u16>(values[i] >> 16), static_cast<u16>(values[i])};
  }
};

// An argument as the entry reference describes it.
struct ArgInfo {
  std::string_view name;     // as scripts and the reference name it: x1, maxScale
  std::string_view meaning;  // one line
};

// A handler returns AX in the low 16 bits and DX in the high 16 bits: a byte result in the low
// 8 bits and 0 for none, so the value is the result as the C interface hands it out.
using EntryHandler = u32 (*)(Driver&, const EntryArgs&);
// The same from the argument words in push order (a far address: segment, then offset), the value
// stored in *result unless it is null; returns 0.
using EntryWordsHandler = int (*)(Driver&, const u16* words, u32* result);

struct EntryInfo {
  u8 index;
  std::string_view name;
  std::array<ArgKind, kMaxEntryArgs> args;
  u8 argCount;
  u8 bytes;  // argument bytes the entry removes
  ResultKind result;
  EntryHandler handler;
  EntryWordsHandler wordsHandler;
  std::string_view file;                       // the file under src/ that defines the entry
  std::string_view summary;                    // one line: what the entry does
  std::array<ArgInfo, kMaxEntryArgs> argInfo;  // name and meaning of each argument
  std::string_view resultMeaning;              // empty when the entry returns nothing
  u8 signedWords = 0;  // bit i: argument i is a signed word (coordinates, sizes, counts)
};

// InitDriver is no entry of the table; it removes the far address of the parameter block.
inline constexpr int kInitDriverBytes = 4;
// The most argument bytes an entry removes: the longest return stub of the image.
inline constexpr int kMaxEntryBytes = 18;

#if PC98DRV_REAL_MODE
// The real-mode build's table: the rows' word readers alone, taken from the rows when the table
// is compiled, so that none of the rows' names and descriptions is in the image.
extern const std::array<EntryWordsHandler, kEntryCount> kEntryWordsHandlers;
#else
std::span<const EntryInfo> Entries();
const EntryInfo& Entry(int index);
// Finds an entry by name without regard to case; null when there is none.
const EntryInfo* FindEntry(std::string_view name);
#endif

}  // namespace pc98drv::internal
