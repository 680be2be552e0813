// The one description of the 52 entries: index, name, argument kinds in the order pushed, bytes
// removed, result kind, handler and the file that defines it, and for the reader what the entry
// does, each argument's name and meaning and the result's meaning. The dispatcher, the image
// builder, `pc98drv info` and `pc98drv entries`, docs/entries.md, the script runner and the tests
// all read it. This is the top of the driver: the one place that knows every entry.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "driver/image_head.h"
#include "machine/memory.h"

namespace pc98drv::internal {

class Driver;

// Numbered as the C interface numbers them (PC98DRV_ARGUMENT_*), which hands them out as they are.
enum class ArgKind : u8 {
  Word = 0,        // 16-bit value
  LowByte = 1,     // 16-bit word of which only the low 8 bits count
  FarData = 2,     // far address of data the entry only reads (image, point list)
  FarLString = 3,  // far address of a length-prefixed string
  FarCString = 4,  // far address of a NUL-terminated string
  FarOutByte = 5,  // far address of a byte the entry writes (status)
  FarOutWord = 6,  // far address of a word the entry writes
  FarOutBand = 7,  // far address of a 6-byte band descriptor the entry writes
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

// Numbered as the C interface (PC98DRV_RESULT_*) and the DOS player's entry list number them.
enum class ResultKind : u8 { None = 0, Word = 1, Byte = 2, Far = 3 };

// A result kind as the entry reference names it and as the C++ interface types it: the one place
// that tells the kinds apart by name.
struct ResultKindNames {
  std::string_view reference;  // "word"
  std::string_view cppType;    // "std::uint16_t"
  std::string_view constant;   // "PC98DRV_RESULT_WORD", in C and in assembly
};
constexpr ResultKindNames NamesOf(ResultKind kind) {
  switch (kind) {
    case ResultKind::Word:
      return {"word", "std::uint16_t", "PC98DRV_RESULT_WORD"};
    case ResultKind::Byte:
      return {"byte", "std::uint8_t", "PC98DRV_RESULT_BYTE"};
    case ResultKind::Far:
      return {"far address", "FarPtr", "PC98DRV_RESULT_FAR"};
    case ResultKind::None:
      break;
  }
  return {"none", "void", "PC98DRV_RESULT_NONE"};
}

inline constexpr int kMaxEntryArgs = 8;

// Arguments in the order pushed, a far address as one argument: a call as its observers and the
// script runner see it (ArgsOfWords makes it from the words).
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

// An entry's reader of its argument words in push order (a far address: segment, then offset):
// it runs the entry and stores the value in *result unless it is null, AX in the low 16 bits and
// DX in the high 16 bits, a byte result in the low 8 bits and 0 for none, the result as the C
// interface hands it out. Returns 0. The one handler of a row, whatever route calls it.
using EntryWordsHandler = int (*)(Driver&, const u16* words, u32* result);

struct EntryInfo {
  u8 index;
  u8 bytes;  // argument bytes the entry removes
  ResultKind result;
  u8 argCount;
  EntryWordsHandler wordsHandler;
  std::array<ArgKind, kMaxEntryArgs> args;
  std::string_view name;
  std::string_view file;                       // the file under src/ that defines the entry
  std::string_view summary;                    // one line: what the entry does
  std::array<ArgInfo, kMaxEntryArgs> argInfo;  // name and meaning of each argument
  std::string_view resultMeaning;              // empty when the entry returns nothing
  u8 signedWords = 0;  // bit i: argument i is a signed word (coordinates, sizes, counts)
  // False for an entry that draws nothing and writes through no far address the caller gave
  // (which may lie in the planes): after it an emulator's screen needs no new frame.
  bool changesScreen = true;
};

// InitDriver is no entry of the table; it removes the far address of the parameter block.
inline constexpr int kInitDriverBytes = 4;
// The most argument bytes an entry removes: the longest return stub of the image.
inline constexpr int kMaxEntryBytes = 18;

// The rows, indexed by entry number.
extern const std::array<EntryInfo, kEntryCount> kEntryTable;

// What a call needs of a row, four rows to a cache line: made from the rows when the table is
// compiled, for the dispatch, which would otherwise reach into a large row of its own.
struct EntryCall {
  EntryWordsHandler wordsHandler;
  u8 words;  // argument words, bytes / 2
  ResultKind result;
};
// Hidden: the library's own, read without a detour through the dynamic symbol table.
[[gnu::visibility("hidden")]] extern const std::array<EntryCall, kEntryCount> kEntryCalls;

#if !PC98DRV_REAL_MODE
std::span<const EntryInfo> Entries();
const EntryInfo& Entry(int index);
// Finds an entry by name without regard to case; null when there is none.
const EntryInfo* FindEntry(std::string_view name);

// The argument words of a call of `entry` in push order as its arguments.
EntryArgs ArgsOfWords(const EntryInfo& entry, const u16* words);
// The same arguments as words in push order, into `words` (kMaxEntryBytes / 2 of them); returns
// how many.
int WordsOfArgs(const EntryInfo& entry, const EntryArgs& args, u16* words);
#endif

}  // namespace pc98drv::internal
