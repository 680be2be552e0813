// `pc98drv dos-player`: a call script as a real-mode DOS program. The program is a fixed
// interpreter (dos_player.asm, assembled at build time) followed by the script compiled into a
// table of calls; on a DOS whose int F1h reaches the driver (an emulator's hook) it loads the
// driver image file beside it, plays the script as `pc98drv run` does and writes the log, the
// planes and the work buffer to files of its drive.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "machine/word.h"
#include "result/result.h"
#include "script/script.h"

namespace pc98drv::internal {

struct DosPlayerOptions {
  std::string imageName = "PC98DRV.EXE";  // the image file, in the program's current directory
  std::optional<u16> fillMemory;          // leave only this many paragraphs free before the calls
  bool screenshot = false;  // end with a screenshot through DOSBox-X's integration device
};

// The files the program writes on its drive, and what STATUS.TXT holds.
inline constexpr const char* kDosPlayerLog = "LOG.TXT";
inline constexpr const char* kDosPlayerPlanes = "PLANES.DAT";
inline constexpr const char* kDosPlayerWorkBuffer = "WORKBUF.DAT";
inline constexpr const char* kDosPlayerStatus = "STATUS.TXT";

// The highest offset of the program's segment its table and data may reach: the log buffer,
// the output cells and the stack take the rest of the 64 KB.
inline constexpr u32 kDosPlayerDataEnd = 0xE000;

// True for a DOS file name the program can open: 1 to 8 characters, optionally a dot and 1 to 3
// more, of letters, digits, '_' and '-'.
bool IsDosFileName(const std::string& name);

// The .COM program for `script`; an error names the script's line that cannot be expressed.
Result<std::vector<u8>> BuildDosPlayer(const Script& script, const DosPlayerOptions& options);

struct DosPlayerFiles {
  std::string script;  // "-": standard input
  std::string output;  // the .COM; "-": standard output
  DosPlayerOptions options;
};

// `pc98drv dos-player`: errors as FILE:LINE: error: MESSAGE on `err`, nothing written then.
int DosPlayerCommand(const DosPlayerFiles& files, std::istream& in, std::ostream& out,
                     std::ostream& err);

// `pc98drv dos-player`: reads options and arguments (argv[0] is the command's name) and runs it.
int DosPlayerMain(int argc, char** argv);

}  // namespace pc98drv::internal
