// Exit statuses of the pc98drv command: the one table that the code returns, `pc98drv --help`
// prints, and the man page and the README repeat (a test holds the man page to it).
#pragma once

#include <array>
#include <string_view>

namespace pc98drv::internal {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;     // unknown command or option, missing or extra argument
inline constexpr int kExitBadInput = 2;  // a script error, or a file that cannot be read or written
inline constexpr int kExitCallFailed = 3;  // a call of the script could not be completed

struct ExitCode {
  int status;
  std::string_view meaning;  // one line, as --help and the man page print it
};

inline constexpr std::array<ExitCode, 4> kExitCodes = {{
    {kExitOk, "success"},
    {kExitUsage, "usage error: unknown command or option, missing or extra argument"},
    {kExitBadInput, "bad input: a script error, or a file that cannot be read or written"},
    {kExitCallFailed, "a call of the script could not be completed"},
}};

}  // namespace pc98drv::internal
