// A bridge for tests of the public C++ interface, whose translation units see only the public
// headers: a call script played by the command's runner, as plain bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc98drv::internal::test {

struct ScriptOutcome {
  std::vector<std::uint8_t> planes;  // 4 x 32 KB, as `run --planes` writes them
  std::vector<std::string> log;
  std::string error;  // empty when the script ran to its end
};

ScriptOutcome PlayForPlanes(std::string_view script);

}  // namespace pc98drv::internal::test
