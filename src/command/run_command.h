// The `run` command without a process around it: read a call script, play it on a fresh machine
// with the built-in image, and write the log, the trace and the requested pictures and dumps.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller/session.h"
#include "command/exit_codes.h"
#include "command/gif.h"
#include "result/result.h"

namespace pc98drv::internal {

// How the script's calls reach the driver: the native far-call walk, or 8086 guest code run by
// the emulated processor (`run --cpu`).
enum class CallRoute { Native, Cpu };

struct RunFiles {
  std::string script;      // "-": standard input
  std::string png;         // empty: not written; "-": standard output (so for every file)
  std::string planes;      // empty: not written
  std::string workBuffer;  // empty: not written
  std::string log;         // empty: standard output, unless another output goes there
  std::string image = {};  // empty: the image this build writes
  CallRoute route = CallRoute::Native;
  std::string record = {};     // empty: not written; else the calls as a call script
  std::string trace = {};      // empty: not written
  std::string pngPlanes = {};  // empty: not written; else the prefix of four pictures
  int pngZoom = 1;             // 1 .. kMaxPngZoom, for png and pngPlanes
  bool strict = false;         // warnings are errors: exit 2, nothing written
  std::string gif = {};        // empty: not written; else an animation, a frame per change
  GifOptions gifOptions = {};  // its frames' delay and marks
};

// A script played on a session of its own.
struct PlayedScript {
  std::unique_ptr<Session> session;
  std::vector<std::string> log;
  std::optional<Error> failure;  // a call that failed; `log` holds the lines before it
  std::string trace = {};        // the platform trace (script/trace.h) up to the end or the failure
  std::vector<Error> warnings = {};  // calls that drew or changed nothing (script/warnings.h)
  // A real-mode image's work buffer, as its GetWorkBuffer names it after the last call (the
  // process's own driver object plays no part there); empty when none is allocated.
  std::optional<std::vector<u8>> workBuffer = std::nullopt;
};

// Parses `text` and plays it on a new session, with the built-in image or the image file given.
// An error in the script or the image comes back as the error, and then nothing has been called.
// `observer`, when given, is told of every call the route dispatches while the script plays;
// `animation`, when given, is started on the new session and told of each of the script's calls.
Result<PlayedScript> PlayScriptText(std::string_view text, const std::string& name,
                                    CallRoute route = CallRoute::Native,
                                    const std::string& imageFile = {},
                                    CallObserver* observer = nullptr,
                                    ScreenAnimation* animation = nullptr);

// `pc98drv run`: the log and the outputs as `files` says, warnings as FILE:LINE: warning: MESSAGE
// and errors as FILE:LINE: error: MESSAGE on `err`; a script "-" is read from `in`. With
// `files.strict` a warning is an error: it is written as one and nothing else is. Returns an
// exit status of command/exit_codes.h.
int RunCommand(const RunFiles& files, std::istream& in, std::ostream& out, std::ostream& err);
// The same with standard input as `in`.
int RunCommand(const RunFiles& files, std::ostream& out, std::ostream& err);

// `pc98drv run`: reads the options and arguments (argv[0] is the command's name) and runs it.
int RunMain(int argc, char** argv);

}  // namespace pc98drv::internal
