// The files a command writes, all or none: each goes to a temporary file beside its place and is
// renamed there only when every one has been written, so that a failure never leaves a file
// half-written or one output new and another old. The path "-" is standard output. A path that
// names a device or a pipe (/dev/null, a FIFO) is not replaced but written as it stands, last.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "machine/word.h"
#include "result/result.h"

namespace pc98drv::internal {

inline constexpr std::string_view kStandardStream = "-";
// The name errors give what was read from standard input.
inline constexpr std::string_view kStandardInputName = "<stdin>";

struct OutputFile {
  std::string path;  // "-": standard output
  std::vector<u8> bytes;
};

// Writes and renames every file, writes the devices and pipes, then copies the one for "-" (at
// most one) to `out`. On an error before the renames nothing has been renamed or copied and the
// temporary files are gone.
Result<Ok> WriteOutputFiles(std::span<const OutputFile> files, std::ostream& out);

// Reads a whole file, or standard input `in` for "-".
Result<std::vector<u8>> ReadInput(const std::string& path, std::istream& in);

// A call script's text and the name its messages give it ("-" is standard input).
struct ScriptInput {
  std::string name;
  std::string text;
};
// Reads the script that `run` and `dos-player` take; a directory is refused by name, since it
// opens as a stream and fails only on the first read.
Result<ScriptInput> ReadScriptInput(const std::string& path, std::istream& in);

}  // namespace pc98drv::internal
