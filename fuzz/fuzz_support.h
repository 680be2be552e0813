// What the fuzz targets share: a reader that turns the fuzzer's bytes into decisions, sets of
// linear address ranges for the memory invariants, the report of a finding, and the count of
// entry calls a run has made.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "machine/memory.h"

// The harness's own loops over the 1 MiB are no code under test: they carry no coverage
// instrumentation, which would otherwise cost more than the calls they check.
// Plain byte loops over memory the harness owns go unchecked by the address sanitizer as well.
#if defined(__clang__)
#define PC98DRV_FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
#define PC98DRV_FUZZ_BULK __attribute__((no_sanitize("coverage", "address")))
#else
#define PC98DRV_FUZZ_UNTRACED
#define PC98DRV_FUZZ_BULK
#endif

namespace pc98drv::internal::fuzz {

// The input as a stream of decisions. Past its end every read gives 0, so any prefix of an
// input is an input too, and the mutator's cuts stay meaningful.
class FuzzInput {
 public:
  FuzzInput(const u8* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::size_t remaining() const { return empty() ? 0 : size_ - at_; }
  u8 byte() { return empty() ? 0 : data_[at_++]; }
  u16 word() {
    const u8 lo = byte();
    return static_cast<u16>(lo | byte() << 8);
  }
  // Up to `n` bytes, fewer at the end.
  std::span<const u8> take(std::size_t n) {
    const std::size_t k = std::min(n, remaining());
    std::span<const u8> s(data_ + at_, k);
    at_ += k;
    return s;
  }
  template <class T, std::size_t N>
  const T& pick(const T (&options)[N]) {
    return options[byte() % N];
  }

 private:
  const u8* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Half-open ranges of linear addresses in the 1 MiB, kept sorted and merged.
class RangeSet {
 public:
  PC98DRV_FUZZ_UNTRACED void add(u32 begin, u32 end) {
    if (begin < end) ranges_.emplace_back(begin, std::min<u32>(end, kMemorySize));
    sorted_ = false;
  }
  // `bytes` bytes from seg:off, the offset wrapping inside the segment and the address inside the
  // 1 MiB, as the machine's memory helpers address them.
  PC98DRV_FUZZ_UNTRACED void addFar(u16 segment, u16 offset, u32 bytes) {
    bytes = std::min<u32>(bytes, 0x10000);
    while (bytes > 0) {
      const u32 run = std::min<u32>(bytes, 0x10000u - offset);
      const u32 start = Memory::Linear(segment, offset);
      const u32 first = std::min<u32>(run, kMemorySize - start);
      add(start, start + first);
      if (first < run) add(0, run - first);
      bytes -= run;
      offset = 0;
    }
  }
  PC98DRV_FUZZ_UNTRACED const std::vector<std::pair<u32, u32>>& ranges() {
    if (!sorted_) {
      std::sort(ranges_.begin(), ranges_.end());
      std::vector<std::pair<u32, u32>> merged;
      for (const auto& r : ranges_) {
        if (!merged.empty() && r.first <= merged.back().second) {
          merged.back().second = std::max(merged.back().second, r.second);
        } else {
          merged.push_back(r);
        }
      }
      ranges_ = std::move(merged);
      sorted_ = true;
    }
    return ranges_;
  }
  // Calls `f(begin, end)` for every stretch of the 1 MiB outside the set.
  template <class F>
  PC98DRV_FUZZ_UNTRACED void forEachGap(F&& f) {
    u32 at = 0;
    for (const auto& [b, e] : ranges()) {
      if (at < b) f(at, b);
      at = std::max(at, e);
    }
    if (at < kMemorySize) f(at, kMemorySize);
  }
  template <class F>
  PC98DRV_FUZZ_UNTRACED void forEach(F&& f) {
    for (const auto& [b, e] : ranges()) f(b, e);
  }

 private:
  std::vector<std::pair<u32, u32>> ranges_;
  bool sorted_ = true;
};

// The first address in [begin, end) where the two memories differ, or `end`.
PC98DRV_FUZZ_UNTRACED inline u32 FirstDifference(const u8* a, const u8* b, u32 begin, u32 end) {
  for (u32 at = begin; at < end;) {
    const u32 chunk = std::min<u32>(end - at, 4096);
    if (std::memcmp(a + at, b + at, chunk) != 0) {
      while (a[at] == b[at]) ++at;
      return at;
    }
    at += chunk;
  }
  return end;
}

// A finding: the report on standard error, then an abort that the fuzzer records with its input.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "pc98drv fuzz finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline std::string Hex(u32 v, int digits = 4) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*Xh", digits, static_cast<unsigned>(v));
  return text;
}

// Counts entry calls and inputs over the whole process and reports them when it ends: the
// campaign's figures. One per target, named by it.
class CallCounter {
 public:
  explicit CallCounter(const char* target) : target_(target) {}
  ~CallCounter() {
    std::fprintf(stderr, "pc98drv fuzz: %s: %llu entry calls in %llu inputs\n", target_,
                 static_cast<unsigned long long>(calls_), static_cast<unsigned long long>(inputs_));
  }
  CallCounter(const CallCounter&) = delete;
  CallCounter& operator=(const CallCounter&) = delete;
  void input() { ++inputs_; }
  void calls(unsigned long long n = 1) { calls_ += n; }

 private:
  const char* target_;
  unsigned long long calls_ = 0;
  unsigned long long inputs_ = 0;
};

}  // namespace pc98drv::internal::fuzz
