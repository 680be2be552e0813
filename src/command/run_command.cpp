#include "command/run_command.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include "command/png.h"
#include "cpu/cpu_call_path.h"
#include "display/screen.h"
#include "host/loader.h"
#include "host/runner.h"

namespace pc98drv {
namespace {

Result<Ok> WriteBytes(const std::string& path, std::span<const u8> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return Error{"cannot write file", path};
  return Ok{};
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text.append(l).append("\n");
  return text;
}

Result<Ok> WriteOutputs(const RunFiles& files, const PlayedScript& played, std::ostream& out) {
  const std::string log = Joined(played.log);
  if (files.log.empty()) {
    out << log;
  } else {
    Result<Ok> r =
        WriteBytes(files.log, std::span(reinterpret_cast<const u8*>(log.data()), log.size()));
    if (!r) return r;
  }
  Memory& memory = played.session->memory();
  if (!files.png.empty()) {
    Result<Ok> r = WritePng(files.png, ScreenImage(memory));
    if (!r) return r;
  }
  if (!files.planes.empty()) {
    Result<Ok> r = WriteBytes(files.planes, PlaneBytes(memory));
    if (!r) return r;
  }
  if (!files.workBuffer.empty()) {
    Result<Ok> r = WriteBytes(files.workBuffer, WorkBufferBytes(played.session->driver()));
    if (!r) return r;
  }
  return Ok{};
}

}  // namespace

Result<PlayedScript> PlayScriptText(std::string_view text, const std::string& name, CallRoute route,
                                    const std::string& imageFile) {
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
  }
  Result<Ok> r = PlayScript(*script, cpu ? RunTarget{*cpu, target.memory, target.scratch} : target,
                            played.log);
  if (!r) played.failure = r.error();
  return played;
}

int RunCommand(const RunFiles& files, std::ostream& out, std::ostream& err) {
  // A directory opens as a stream but fails on the first read with an exception; refuse it here.
  std::error_code ec;
  if (std::filesystem::is_directory(files.script, ec)) {
    return err << Error{"is a directory", files.script}.text() << "\n", kRunBadInput;
  }
  Result<std::vector<u8>> bytes = ReadFile(files.script);
  if (!bytes) return err << bytes.error().text() << "\n", kRunBadInput;
  const std::string text(bytes->begin(), bytes->end());
  Result<PlayedScript> played = PlayScriptText(text, files.script, files.route, files.image);
  if (!played) return err << played.error().text() << "\n", kRunBadInput;
  if (played->failure) {
    out << Joined(played->log);
    err << played->failure->text() << "\n";
    return kRunCallFailed;
  }
  Result<Ok> written = WriteOutputs(files, *played, out);
  if (!written) return err << written.error().text() << "\n", kRunBadInput;
  return kRunOk;
}

}  // namespace pc98drv
