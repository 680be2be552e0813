// What every command's option reading shares: the usage error's two lines, getopt_long's
// objection said with the option the user wrote (and the option it was probably meant to be),
// whole-number option values, and the one-line report of a failure.
//
// Options are read with getopt_long; each command reads its own after the command name, so
// `pc98drv run --help` and `pc98drv run SCRIPT --png FILE` both work. Option strings start with
// ':' so that a missing argument comes back as ':' and an unknown option as '?'.
#pragma once

#include <getopt.h>

#include <optional>
#include <string>
#include <string_view>

#include "result/result.h"

namespace pc98drv::internal {

// One line naming the problem and one pointing to the help, on standard error; returns
// kExitUsage, or `status` when the command has a usage status of its own.
int UsageError(std::string_view command, const std::string& problem);
int UsageError(std::string_view command, const std::string& problem, int status);

// What getopt_long objected to (`c` is ':' or '?'), with the option as the user wrote it and, for
// a long option a key or two away from one of `options`, the one it probably meant.
std::string OptionProblem(int c, char** argv, const option* options);

// The help of the command `name` on standard output; returns kExitOk.
int PrintHelp(std::string_view name);

// A decimal number with nothing after it; nullopt otherwise.
std::optional<int> WholeNumber(const char* text);

// The value of the option `--name` when `text` is a whole number from `low` to `high`; otherwise
// the usage problem that says what it takes ("--png-zoom takes a whole number from 1 to 8, not
// 'x'"), `what` naming its unit.
Result<int> NumberOption(std::string_view name, std::string_view what, int low, int high,
                         const char* text);

// The error's one line on standard error; returns `status`.
int Report(const Error& e, int status);

}  // namespace pc98drv::internal
