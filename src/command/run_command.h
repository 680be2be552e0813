// The `run` command without a process around it: read a call script, play it on a fresh machine
// with the built-in image, and write the log and the requested pictures and dumps.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "host/session.h"

namespace pc98drv {

// Exit statuses of `run`.
inline constexpr int kRunOk = 0;
inline constexpr int kRunUsage = 1;
inline constexpr int kRunBadInput =
    2;  // the script has an error, or a file cannot be read or written
inline constexpr int kRunCallFailed = 3;  // a call could not be completed; nothing is written

// How the script's calls reach the driver: the native far-call walk, or 8086 host code run by
// the emulated processor (`run --cpu`).
enum class CallRoute { Native, Cpu };

struct RunFiles {
  std::string script;
  std::string png;         // empty: not written
  std::string planes;      // empty: not written
  std::string workBuffer;  // empty: not written
  std::string log;         // empty: the log goes to the output stream
  std::string image = {};  // empty: the image this build writes
  CallRoute route = CallRoute::Native;
  std::string record = {};  // empty: not written; else the calls as a call script
};

// A script played on a session of its own.
struct PlayedScript {
  std::unique_ptr<Session> session;
  std::vector<std::string> log;
  std::optional<Error> failure;  // a call that failed; `log` holds the lines before it
};

// Parses `text` and plays it on a new session, with the built-in image or the image file given.
// An error in the script or the image comes back as the error, and then nothing has been called.
// `observer`, when given, is told of every call the route dispatches while the script plays.
Result<PlayedScript> PlayScriptText(std::string_view text, const std::string& name,
                                    CallRoute route = CallRoute::Native,
                                    const std::string& imageFile = {},
                                    CallObserver* observer = nullptr);

// `pc98drv run`: the log on `out` (or in files.log), errors as FILE:LINE: error: MESSAGE on `err`.
int RunCommand(const RunFiles& files, std::ostream& out, std::ostream& err);

}  // namespace pc98drv
