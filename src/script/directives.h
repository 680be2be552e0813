// The directives a call script may use besides entry calls, as the references describe them to
// whoever writes a script: the playground's entry reference shows these beside the entries.
#pragma once

#include <array>
#include <string_view>

namespace pc98drv::internal {

struct DirectiveInfo {
  std::string_view name;
  std::string_view usage;    // as a script writes it
  std::string_view meaning;  // one line
};

inline constexpr std::array<DirectiveInfo, 3> kDirectives = {{
    {"data", "data NAME item ...",
     "defines a block of bytes; each item a number in -128 … 255 or a string literal"},
    {"words", "words NAME w ...", "defines a block of 16-bit little-endian words"},
    {"init", "init MAGIC", "calls the hand-shake at offset 0 of the image with this caller magic"},
}};

}  // namespace pc98drv::internal
