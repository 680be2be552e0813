/*
 * Plays a call script and writes what the run produced. RunMain turns the command line into a
 * RunFiles, RunCommand checks it and reads the script, and PlayScriptText plays it on a session,
 * directly or through the emulated processor. The PlayedScript that comes back carries the
 * session, log, trace and warnings, and a failed call as a field rather than as an error, so that
 * RunCommand can still write the records. Outputs are gathered in memory and written together by
 * WriteOutputFiles.
 */
#include "command/run_command.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "command/command_line.h"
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

// The last line gets its newline too; no lines give an empty text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text.append(l).append("\n");
  return text;
}

// Where the log goes: its own file, or standard output when no other output has claimed it.
std::string LogPath(const RunFiles& f) {
  if (!f.log.empty()) return f.log;
  for (const std::string* p : {&f.png, &f.planes, &f.workBuffer, &f.trace, &f.gif}) {
    // An empty path means that no log is written: with `--png -` and no --log, its lines would
    // otherwise compete with the picture for standard output.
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

// Encodes the requested outputs in memory and writes nothing, so an error here comes before any
// file is touched. Encoding errors are given the path of the output they belong to.
Result<std::vector<OutputFile>> Pictures(const RunFiles& files, const PlayedScript& played,
                                         ScreenAnimation& animation) {
  std::vector<OutputFile> out;
  if (!files.gif.empty()) {
    Result<std::vector<u8>> gif = animation.gif();
    if (!gif) return Error{gif.error().message, files.gif};
    out.push_back({files.gif, std::move(*gif)});
  }
  const VideoMemory& video = played.session->video();
  if (!files.png.empty() || !files.pngPlanes.empty()) {
    const IndexedImage screen = ScreenImage(video);
    if (!files.png.empty()) {
      Result<std::vector<u8>> png = EncodePng(Enlarged(screen, files.pngZoom));
      if (!png) return Error{png.error().message, files.png};
      out.push_back({files.png, std::move(*png)});
    }
    // The condition on the prefix keeps the loop from running when only --png was asked for.
    for (int k = 0; !files.pngPlanes.empty() && k < 4; ++k) {
      const std::string path = PlanePictureName(files.pngPlanes, k);
      // The plane is taken out before enlarging, so the zoom applies to its black and white pixels
      // just as it does to the full picture.
      Result<std::vector<u8>> png = EncodePng(Enlarged(PlanePicture(screen, k), files.pngZoom));
      if (!png) return Error{png.error().message, path};
      out.push_back({path, std::move(*png)});
    }
  }
  if (!files.planes.empty()) out.push_back({files.planes, PlaneBytes(video)});
  if (!files.workBuffer.empty()) {
    // PlayScriptText fills played.workBuffer for a real-mode image, whose own code holds the
    // buffer; otherwise the bytes come from the session's driver.
    out.push_back({files.workBuffer, played.workBuffer
                                         ? *played.workBuffer
                                         : WorkBufferBytes(played.session->driver())});
  }
  return out;
}

// Usage errors that need no file: two outputs for standard output, a zoom out of range.
std::optional<std::string> UsageProblem(const RunFiles& f) {
  int standard = 0;
  for (const std::string* p : {&f.png, &f.planes, &f.workBuffer, &f.log, &f.trace, &f.gif}) {
    if (*p == kStandardStream) ++standard;
  }
  if (standard > 1) return "only one output can go to standard output";
  // RunMain checks the zoom and the delay while parsing, but RunCommand can also be given a
  // RunFiles filled in directly, so the ranges are tested here again.
  if (f.pngZoom < 1 || f.pngZoom > kMaxPngZoom) {
    return "--png-zoom takes a whole number from 1 to " + std::to_string(kMaxPngZoom);
  }
  // The prefix "-" would name files such as --a800.png instead of standard output.
  if (f.pngPlanes == kStandardStream) return "--png-planes takes a prefix of file names, not -";
  if (f.gifOptions.delay < 0 || f.gifOptions.delay > kMaxGifDelay) {
    return "--gif-delay takes hundredths of a second from 0 to " + std::to_string(kMaxGifDelay);
  }
  return std::nullopt;
}

// The warnings and, when one is asked for, the animation: both told of each call.
struct BothWatchers : CallWatcher {
  // Neither watcher is owned, so both must outlive this object; the second may be null.
  BothWatchers(CallWatcher& first, CallWatcher* second) : first_(first), second_(second) {}
  void before(const Statement& call) override {
    first_.before(call);
    if (second_ != nullptr) second_->before(call);
  }
  void after(const Statement& call, bool completed) override {
    first_.after(call, completed);
    if (second_ != nullptr) second_->after(call, completed);
  }
  CallWatcher& first_;
  CallWatcher* second_;
};

}  // namespace

// Returns an error when the script or the image cannot be used, and otherwise a PlayedScript,
// whose failure field is set if playing went wrong. The observer and the animation are optional
// and stay the caller's. An empty imageFile selects the built-in session.
Result<PlayedScript> PlayScriptText(std::string_view text, const std::string& name, CallRoute route,
                                    const std::string& imageFile, CallObserver* observer,
                                    ScreenAnimation* animation) {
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
  // Data that cannot fit the caller's memory is the script's error: nothing runs.
  if (Result<ScriptLayout> fits = LayOutScript(*script, target.scratch); !fits) return fits.error();
  // Declared at this level because the play target refers to it and the GetWorkBuffer call after
  // the run uses it again.
  std::unique_ptr<CpuCallPath> cpu;
  if (route == CallRoute::Cpu) {
    Result<std::unique_ptr<CpuCallPath>> made = CpuCallPath::Create(*played.session);
    if (!made) {
      // A processor that cannot be set up counts as a failed run, not as bad input: RunCommand
      // then still writes the records and exits with kExitCallFailed.
      played.failure = Error{made.error().message, name};
      return played;
    }
    cpu = std::move(*made);
    // The observer is attached to the side that receives the script's calls: the emulated
    // processor on this route, the session on the other.
    cpu->cpu().setCallObserver(observer);
  } else {
    played.session->setCallObserver(observer);
  }
  // The trace starts here, so that setting up a route records nothing in it.
  PlatformTrace trace(played.session->machine());
  ScriptWarnings warnings(*script, played.session->driver());
  // Has to come before the first call, since the first frame is found by comparing with this
  // state.
  if (animation != nullptr) animation->start(played.session->video());
  BothWatchers watchers{warnings, animation};
  // On the processor route only the call path is replaced; memory and scratch space remain the
  // session's. For a real-mode image the animation, possibly null, is the sole watcher, as the
  // warnings follow the driver object that such an image does not run.
  Result<Ok> r = PlayScript(
      *script, cpu ? RunTarget{*cpu, target.memory, target.scratch} : target, played.log,
      [&](int line, std::string_view caller) { trace.take(line, caller); },
      realMode ? static_cast<CallWatcher*>(animation) : &watchers);
  // The session lives on in the result, while the observer belongs to the caller and may be gone
  // by then.
  played.session->setCallObserver(nullptr);
  if (!r) played.failure = r.error();
  played.warnings = warnings.warnings();
  // Taken before the GetWorkBuffer call below, which is not part of the script and so stays out of
  // the trace text.
  played.trace = trace.text();
  if (realMode) {
    // Plays the script a second time with the default route and image and keeps nothing but the
    // warnings. A failed call in that run is ignored, and warnings found up to it still count.
    Result<PlayedScript> native = PlayScriptText(text, name);
    if (native) played.warnings = native->warnings;
    if (r) {
      // The buffer's address is known only to the image's code, so it is asked for through the
      // entry itself, and only after a run that succeeded. If this call fails, the run is reported
      // as failed.
      Result<CallOutcome> w = cpu->callUnobserved(FindEntry("GetWorkBuffer")->index, {});
      if (!w) {
        played.failure = Error{"GetWorkBuffer: " + w.error().message, name};
        return played;
      }
      // Made present even when DX is 0 and no byte is read, so that Pictures then writes an empty
      // buffer instead of falling back to the session's driver.
      played.workBuffer.emplace();
      for (u32 i = 0; w->dx != 0 && i < kWorkBufferBytes; ++i) {
        // DX is the segment and AX the offset. The offset wraps at 16 bits within the segment: AX
        // FFF0h with i 20h reads offset 0010h.
        played.workBuffer->push_back(
            played.session->memory().load8(w->dx, static_cast<u16>(w->ax + i)));
      }
    }
  }
  return played;
}

// Returns kExitUsage for options that do not fit together, kExitBadInput for a script, image or
// output that fails, and kExitCallFailed when playing stopped on a call. Messages go to err,
// leaving out to the one output that may claim it.
int RunCommand(const RunFiles& files, std::istream& in, std::ostream& out, std::ostream& err) {
  if (const std::optional<std::string> problem = UsageProblem(files)) {
    err << "pc98drv run: " << *problem << "\n"
        << "Try 'pc98drv run --help' for more information.\n";
    return kExitUsage;
  }
  Result<ScriptInput> input = ReadScriptInput(files.script, in);
  if (!input) return err << input.error().text() << "\n", kExitBadInput;
  CallRecorder recorder;
  ScreenAnimation animation(files.gifOptions);
  // Recorder and animation are passed only when their output was asked for; a null pointer spares
  // the run that work.
  Result<PlayedScript> played = PlayScriptText(input->text, input->name, files.route, files.image,
                                               files.record.empty() ? nullptr : &recorder,
                                               files.gif.empty() ? nullptr : &animation);
  if (!played) return err << played.error().text() << "\n", kExitBadInput;
  // Under --strict a warning ends the command after the script has played but before any output is
  // written, the log and trace included. This test precedes the one for a failed call, so a run
  // with both exits with kExitBadInput.
  if (files.strict && !played->warnings.empty()) {
    for (const Error& w : played->warnings) err << w.text() << "\n";
    return kExitBadInput;
  }
  for (const Error& w : played->warnings) err << WarningText(w) << "\n";

  std::vector<OutputFile> outputs = Records(files, *played);
  // After a failed call only the log and the trace are written, without pictures or the recording.
  // A write error is reported as well, but the exit status remains that of the failed call.
  if (played->failure) {
    Result<Ok> written = WriteOutputFiles(outputs, out);
    if (!written) err << written.error().text() << "\n";
    err << played->failure->text() << "\n";
    return kExitCallFailed;
  }
  Result<std::vector<OutputFile>> pictures = Pictures(files, *played, animation);
  if (!pictures) return err << pictures.error().text() << "\n", kExitBadInput;
  for (OutputFile& f : *pictures) outputs.push_back(std::move(f));
  if (!files.record.empty()) outputs.push_back({files.record, Bytes(recorder.text())});
  // Records, pictures and the recording go out in a single call, since the all-or-none handling of
  // temporaries and renames covers just the files passed together.
  Result<Ok> written = WriteOutputFiles(outputs, out);
  if (!written) return err << written.error().text() << "\n", kExitBadInput;
  return kExitOk;
}

int RunCommand(const RunFiles& files, std::ostream& out, std::ostream& err) {
  return RunCommand(files, std::cin, out, err);
}

int RunMain(int argc, char** argv) {
  // Return values for the long options, 1 to 14. They must stay clear of 'h', ':' (58) and '?'
  // (63), which getopt_long returns too.
  enum : int {
    kPng = 1,
    kPlanes,
    kWorkBuffer,
    kLog,
    kCpu,
    kImage,
    kTrace,
    kPngZoom,
    kPngPlanes,
    kRecord,
    kStrict,
    kGif,
    kGifDelay,
    kGifMark
  };
  const option options[] = {{"png", required_argument, nullptr, kPng},
                            {"png-zoom", required_argument, nullptr, kPngZoom},
                            {"png-planes", required_argument, nullptr, kPngPlanes},
                            {"planes", required_argument, nullptr, kPlanes},
                            {"workbuffer", required_argument, nullptr, kWorkBuffer},
                            {"log", required_argument, nullptr, kLog},
                            {"trace", required_argument, nullptr, kTrace},
                            {"cpu", no_argument, nullptr, kCpu},
                            {"image", required_argument, nullptr, kImage},
                            {"record", required_argument, nullptr, kRecord},
                            {"strict", no_argument, nullptr, kStrict},
                            {"gif", required_argument, nullptr, kGif},
                            {"gif-delay", required_argument, nullptr, kGifDelay},
                            {"gif-mark", no_argument, nullptr, kGifMark},
                            {"help", no_argument, nullptr, 'h'},
                            {nullptr, 0, nullptr, 0}};
  // Options that are not given keep the defaults of RunFiles. The order of options does not
  // matter, and a repeated one replaces the earlier value.
  RunFiles files;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        return PrintHelp("run");
      case kPng:
        files.png = optarg;
        break;
      case kPngZoom: {
        // kMaxPngZoom is 8, so --png-zoom 9 is refused here, before the script is read.
        const Result<int> zoom = NumberOption("png-zoom", "a whole number", 1, kMaxPngZoom, optarg);
        if (!zoom) return UsageError("run", zoom.error().message);
        files.pngZoom = *zoom;
        break;
      }
      case kPngPlanes:
        files.pngPlanes = optarg;
        break;
      case kPlanes:
        files.planes = optarg;
        break;
      case kWorkBuffer:
        files.workBuffer = optarg;
        break;
      case kLog:
        files.log = optarg;
        break;
      case kTrace:
        files.trace = optarg;
        break;
      case kCpu:
        // Needed for a real-mode image, which PlayScriptText refuses on any other route; --image
        // does not switch the route by itself.
        files.route = CallRoute::Cpu;
        break;
      case kImage:
        files.image = optarg;
        break;
      case kRecord:
        files.record = optarg;
        break;
      case kStrict:
        files.strict = true;
        break;
      case kGif:
        files.gif = optarg;
        break;
      case kGifDelay: {
        const Result<int> delay =
            NumberOption("gif-delay", "hundredths of a second", 0, kMaxGifDelay, optarg);
        if (!delay) return UsageError("run", delay.error().message);
        files.gifOptions.delay = *delay;
        break;
      }
      case kGifMark:
        files.gifOptions.mark = true;
        break;
      default:
        return UsageError("run", OptionProblem(c, argv, options));
    }
  }
  // getopt_long in its GNU form moves operands behind the options, so SCRIPT is found at optind
  // even when it was typed before them.
  if (optind == argc) return UsageError("run", "missing SCRIPT");
  if (optind + 1 != argc)
    return UsageError("run", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  files.script = argv[optind];
  return RunCommand(files, std::cin, std::cout, std::cerr);
}

}  // namespace pc98drv::internal
