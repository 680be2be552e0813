// Rows of the entry table built from the entry functions themselves: the handler reads each
// argument from the argument words as the function's parameter type asks (i16 a signed word, u16 a
// word, FarPtr a far address), and the result kind follows the return type. The argument kinds a
// row states are checked against the parameters when the table is compiled, and so is the presence
// of a result meaning against the return type.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

#include "entries/entry_table.h"

namespace pc98drv::internal {

template <class R>
constexpr ResultKind ResultKindOf() {
  if constexpr (std::is_void_v<R>) {
    return ResultKind::None;
  } else if constexpr (std::is_same_v<R, u8>) {
    return ResultKind::Byte;
  } else if constexpr (std::is_same_v<R, u16>) {
    return ResultKind::Word;
  } else {
    static_assert(std::is_same_v<R, FarPtr>, "entry results are bytes, words or far addresses");
    return ResultKind::Far;
  }
}

template <class T>
T WordArg(const u16* words, int at) {
  if constexpr (std::is_same_v<T, i16>) {
    return static_cast<i16>(words[at]);
  } else if constexpr (std::is_same_v<T, u16>) {
    return words[at];
  } else {
    static_assert(std::is_same_v<T, FarPtr>, "entry parameters are words or far addresses");
    return FarPtr{words[at], words[at + 1]};
  }
}

template <auto F>
struct EntryBinding;

template <class R, class... P, R (*F)(Driver&, P...)>
struct EntryBinding<F> {
  static constexpr int kArgCount = sizeof...(P);
  static constexpr ResultKind kResult = ResultKindOf<R>();
  static constexpr bool kFar[kArgCount + 1] = {std::is_same_v<P, FarPtr>..., false};
  static constexpr bool kSigned[kArgCount + 1] = {std::is_same_v<P, i16>..., false};

  // The row's one handler: F on the argument words as the caller pushes them, first argument first
  // and a far address as segment then offset. The value goes to `*result` (unless null), so that
  // the caller can hand this call on as its last.
  static int HandleWords(Driver& d, const u16* words, u32* result) {
    const u32 value = CallWords(d, words, std::index_sequence_for<P...>{});
    if (result != nullptr) *result = value;
    return 0;
  }

 private:
  // Where parameter i's first word lies among the pushed words.
  static constexpr std::array<int, kArgCount + 1> kWordAt = [] {
    std::array<int, kArgCount + 1> at{};
    for (int i = 0; i < kArgCount; ++i) at[i + 1] = at[i] + (kFar[i] ? 2 : 1);
    return at;
  }();

  template <std::size_t... I>
  static u32 CallWords(Driver& d, const u16* words, std::index_sequence<I...>) {
    (void)words;
    if constexpr (std::is_void_v<R>) {
      F(d, WordArg<P>(words, kWordAt[I])...);
      return 0;
    } else if constexpr (std::is_same_v<R, FarPtr>) {
      const FarPtr p = F(d, WordArg<P>(words, kWordAt[I])...);
      return u32{p.segment} << 16 | p.offset;
    } else {
      return F(d, WordArg<P>(words, kWordAt[I])...);
    }
  }
};

// Reached only in constant evaluation, where they stop the compilation with their name.
inline void ArgumentKindsDisagreeWithTheHandler() {}
inline void ResultMeaningDisagreesWithTheHandler() {}
inline void EveryArgumentNeedsANameAndAMeaning() {}
inline void AnEntryThatWritesThroughAFarAddressMayChangeTheScreen() {}

// One argument of a row: its kind, the name the reference gives it and its meaning in one line.
struct RowArg {
  ArgKind kind;
  std::string_view name;
  std::string_view meaning;
};

// One row (its index is its place in the table): the arguments in the order pushed, their kinds
// checked against F's parameters; the bytes removed are their sum. `result` says what the value
// returned means, and is empty exactly when F returns nothing.
template <auto F>
consteval EntryInfo Row(std::string_view name, std::string_view file, std::string_view summary,
                        std::initializer_list<RowArg> args, std::string_view result = {}) {
  using Binding = EntryBinding<F>;
  EntryInfo e{};
  e.result = Binding::kResult;
  e.argCount = static_cast<u8>(args.size());
  e.wordsHandler = &Binding::HandleWords;
  e.name = name;
  e.file = file;
  e.summary = summary;
  e.resultMeaning = result;
  if (int(args.size()) != Binding::kArgCount) ArgumentKindsDisagreeWithTheHandler();
  if (result.empty() != (Binding::kResult == ResultKind::None)) {
    ResultMeaningDisagreesWithTheHandler();
  }
  int bytes = 0;
  int i = 0;
  for (const RowArg& a : args) {
    if (IsFar(a.kind) != Binding::kFar[i]) ArgumentKindsDisagreeWithTheHandler();
    if (a.name.empty() || a.meaning.empty()) EveryArgumentNeedsANameAndAMeaning();
    e.args[i] = a.kind;
    e.argInfo[i] = {a.name, a.meaning};
    if (Binding::kSigned[i]) e.signedWords = static_cast<u8>(e.signedWords | 1u << i);
    ++i;
    bytes += ArgBytes(a.kind);
  }
  e.bytes = static_cast<u8>(bytes);
  return e;
}

// A row whose entry draws nothing and writes through no far address: it leaves the screen as it
// was.
consteval EntryInfo KeepsScreen(EntryInfo e) {
  for (int i = 0; i < e.argCount; ++i) {
    if (OutputBytes(e.args[i]) != 0) AnEntryThatWritesThroughAFarAddressMayChangeTheScreen();
  }
  e.changesScreen = false;
  return e;
}

}  // namespace pc98drv::internal
