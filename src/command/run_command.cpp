#include "command/run_command.h"

#include <filesystem>
#include <iostream>

#include "command/output_files.h"
#include "command/pictures.h"
#include "command/png.h"
#include "cpu/cpu_call_path.h"
#include "display/buffers.h"
#include "display/screen.h"
#include "executable/loader.h"
#include "script/recorder.h"
#include "script/runner.h"
#include "script/trace.h"
#include "script/warnings.h"

namespace pc98drv::internal {
namespace {

std::vector<u8> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text.append(l).append("\n");
  return text;
}

// Where the log goes: its own file, or standard output when no other output has claimed it.
std::string LogPath(const RunFiles& f) {
  if (!f.log.empty()) return f.log;
  for (const std::string* p : {&f.png, &f.planes, &f.workBuffer, &f.trace}) {
    if (*p == kStandardStream) return {};
  }
  return std::string(kStandardStream);
}

// The log and the trace: written after a failed call as well as after a run that succeeded.
std::vector<OutputFile> Records(const RunFiles& files, const PlayedScript& played) {
  std::vector<OutputFile> out;
  const std::string log = LogPath(files);
  if (!log.empty()) out.push_back({log, Bytes(Joined(played.log))});
  if (!files.trace.empty()) out.push_back({files.trace, Bytes(played.trace)});
  return out;
}

Result<std::vector<OutputFile>> Pictures(const RunFiles& files, const PlayedScript& played) {
  std::vector<OutputFile> out;
  const VideoMemory& video = played.session->video();
  if (!files.png.empty() || !files.pngPlanes.empty()) {
    const IndexedImage screen = ScreenImage(video);
    if (!files.png.empty()) {
      Result<std::vector<u8>> png = EncodePng(Enlarged(screen, files.pngZoom));
      if (!png) return Error{png.error().message, files.png};
      out.push_back({files.png, std::move(*png)});
    }
    for (int k = 0; !files.pngPlanes.empty() && k < 4; ++k) {
      const std::string path = PlanePictureName(files.pngPlanes, k);
      Result<std::vector<u8>> png = EncodePng(Enlarged(PlanePicture(screen, k), files.pngZoom));
      if (!png) return Error{png.error().message, path};
      out.push_back({path, std::move(*png)});
    }
  }
  if (!files.planes.empty()) out.push_back({files.planes, PlaneBytes(video)});
  if (!files.workBuffer.empty()) {
    out.push_back({files.workBuffer, played.workBuffer
                                         ? *played.workBuffer
                                         : WorkBufferBytes(played.session->driver())});
  }
  return out;
}

// Usage errors that need no file: two outputs for standard output, a zoom out of range.
std::optional<std::string> UsageProblem(const RunFiles& f) {
  int standard = 0;
  for (const std::string* p : {&f.png, &f.planes, &f.workBuffer, &f.log, &f.trace}) {
    if (*p == kStandardStream) ++standard;
  }
  if (standard > 1) return "only one output can go to standard output";
  if (f.pngZoom < 1 || f.pngZoom > kMaxPngZoom) {
    return "--png-zoom takes a whole number from 1 to " + std::to_string(kMaxPngZoom);
  }
  if (f.pngPlanes == kStandardStream) return "--png-planes takes a prefix of file names, not -";
  return std::nullopt;
}

}  // namespace

Result<PlayedScript> PlayScriptText(std::string_view text, const std::string& name, CallRoute route,
                                    const std::string& imageFile, CallObserver* observer) {
  Result<Script> script = ParseScript(text, name);
  if (!script) return script.error();
  PlayedScript played{nullptr, {}, std::nullopt};
  if (imageFile.empty()) {
    played.session = Session::CreateBuiltIn();
  } else {
    Result<std::vector<u8>> image = ReadFile(imageFile);
    if (!image) return image.error();
    Result<std::unique_ptr<Session>> session = Session::Create(*image, imageFile);
    if (!session) return session.error();
    played.session = std::move(*session);
  }
  // A real-mode image runs its own code, which only the emulated processor executes; what the
  // driver of this process would have warned of comes from the same script played on it.
  const bool realMode = played.session->head().kind == ImageKind::RealMode;
  if (realMode && route != CallRoute::Cpu) return Error{std::string(kRealModeRefusal), imageFile};
  if (realMode && observer != nullptr) {
    return Error{
        "--record takes the calls the trap image's driver receives; a real-mode image's "
        "calls reach its own code",
        imageFile};
  }
  RunTarget target = TargetOf(*played.session);
  // Data that cannot fit the host's memory is the script's error: nothing runs.
  if (Result<ScriptLayout> fits = LayOutScript(*script, target.scratch); !fits) return fits.error();
  std::unique_ptr<CpuCallPath> cpu;
  if (route == CallRoute::Cpu) {
    Result<std::unique_ptr<CpuCallPath>> made = CpuCallPath::Create(*played.session);
    if (!made) {
      played.failure = Error{made.error().message, name};
      return played;
    }
    cpu = std::move(*made);
    cpu->cpu().setCallObserver(observer);
  } else {
    played.session->setCallObserver(observer);
  }
  // The trace starts here, so that setting up a route records nothing in it.
  PlatformTrace trace(played.session->machine());
  ScriptWarnings warnings(*script, played.session->driver());
  Result<Ok> r = PlayScript(
      *script, cpu ? RunTarget{*cpu, target.memory, target.scratch} : target, played.log,
      [&](int line, std::string_view caller) { trace.take(line, caller); },
      realMode ? nullptr : &warnings);
  played.session->setCallObserver(nullptr);
  if (!r) played.failure = r.error();
  played.warnings = warnings.warnings();
  played.trace = trace.text();
  if (realMode) {
    Result<PlayedScript> native = PlayScriptText(text, name);
    if (native) played.warnings = native->warnings;
    if (r) {
      Result<CallOutcome> w = cpu->callUnobserved(FindEntry("GetWorkBuffer")->index, {});
      if (!w) {
        played.failure = Error{"GetWorkBuffer: " + w.error().message, name};
        return played;
      }
      played.workBuffer.emplace();
      for (u32 i = 0; w->dx != 0 && i < kWorkBufferBytes; ++i) {
        played.workBuffer->push_back(
            played.session->memory().load8(w->dx, static_cast<u16>(w->ax + i)));
      }
    }
  }
  return played;
}

int RunCommand(const RunFiles& files, std::istream& in, std::ostream& out, std::ostream& err) {
  if (const std::optional<std::string> problem = UsageProblem(files)) {
    err << "pc98drv run: " << *problem << "\n"
        << "Try 'pc98drv run --help' for more information.\n";
    return kExitUsage;
  }
  Result<ScriptInput> input = ReadScriptInput(files.script, in);
  if (!input) return err << input.error().text() << "\n", kExitBadInput;
  CallRecorder recorder;
  Result<PlayedScript> played = PlayScriptText(input->text, input->name, files.route, files.image,
                                               files.record.empty() ? nullptr : &recorder);
  if (!played) return err << played.error().text() << "\n", kExitBadInput;
  if (files.strict && !played->warnings.empty()) {
    for (const Error& w : played->warnings) err << w.text() << "\n";
    return kExitBadInput;
  }
  for (const Error& w : played->warnings) err << WarningText(w) << "\n";

  std::vector<OutputFile> outputs = Records(files, *played);
  if (played->failure) {
    Result<Ok> written = WriteOutputFiles(outputs, out);
    if (!written) err << written.error().text() << "\n";
    err << played->failure->text() << "\n";
    return kExitCallFailed;
  }
  Result<std::vector<OutputFile>> pictures = Pictures(files, *played);
  if (!pictures) return err << pictures.error().text() << "\n", kExitBadInput;
  for (OutputFile& f : *pictures) outputs.push_back(std::move(f));
  if (!files.record.empty()) outputs.push_back({files.record, Bytes(recorder.text())});
  Result<Ok> written = WriteOutputFiles(outputs, out);
  if (!written) return err << written.error().text() << "\n", kExitBadInput;
  return kExitOk;
}

int RunCommand(const RunFiles& files, std::ostream& out, std::ostream& err) {
  return RunCommand(files, std::cin, out, err);
}

}  // namespace pc98drv::internal
