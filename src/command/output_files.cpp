/*
 * Writes a command's outputs in stages and reads its inputs. WriteOutputFiles first puts the
 * contents of plain files into temporaries, where a failure can still be undone, then renames
 * them, and only then touches devices, pipes and standard output, whose bytes cannot be taken
 * back. The readers treat "-" as the stream they are given and other paths as files.
 */
#include "command/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <iterator>
#include <ostream>

#include "executable/loader.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

// An exclusive new file beside `path`, hidden by its leading dot; the umask gives its mode as it
// would give the mode of `path` itself.
struct Temporary {
  std::string path;
  int fd = -1;
};

// For out/a.png in process 42 the first name tried is out/.a.png.42.0.tmp. Staying in the target's
// directory keeps the later rename within one file system, which rename requires. On failure the
// result has fd -1.
Temporary CreateTemporary(const std::string& path) {
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string leaf = ".";
    leaf.append(target.filename().string());
    leaf.append(".").append(std::to_string(::getpid()));
    leaf.append(".").append(std::to_string(attempt)).append(".tmp");
    const std::string name = (dir / leaf).string();
    // O_EXCL makes the open fail with EEXIST when the name is taken, rather than write into a file
    // that belongs to something else.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return {name, fd};
    // Another number helps only against a taken name; a missing directory or a lack of permission
    // would fail again.
    if (errno != EEXIST) break;
  }
  return {};
}

// write may accept fewer bytes than asked, so the span shrinks by what was taken until it is
// empty. An interrupted call is repeated; a result of 0 counts as failure, as it would otherwise
// loop for ever.
bool WriteAll(int fd, std::span<const u8> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Result<Ok> WriteOutputFiles(std::span<const OutputFile> files, std::ostream& out) {
  std::vector<std::pair<std::string, std::string>> renames;  // temporary, final
  const auto removeAll = [&] {
    for (const auto& r : renames) ::unlink(r.first.c_str());
  };
  const OutputFile* standard = nullptr;
  std::vector<const OutputFile*> special;  // written in place, after the renames
  for (const OutputFile& f : files) {
    if (f.path == kStandardStream) {
      standard = &f;
      continue;
    }
    std::error_code ec;
    // The error_code overload does not throw. A path that does not exist yet has a status for
    // which exists() is false, and goes on to the temporary file.
    const fs::file_status status = fs::status(f.path, ec);
    if (fs::is_directory(status)) {
      removeAll();
      return Error{"is a directory", f.path};
    }
    // A device or a pipe (/dev/null, a FIFO a reader waits on) is written as it stands: a rename
    // would put a plain file in its place, and for root that replaces the device itself.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      special.push_back(&f);
      continue;
    }
    Temporary t = CreateTemporary(f.path);
    if (t.fd < 0) {
      removeAll();
      return Error{"cannot create file", f.path};
    }
    // Listed before the write, so that removeAll also deletes a temporary whose write fails.
    renames.push_back({t.path, f.path});
    const bool written = WriteAll(t.fd, f.bytes);
    // close comes first in the test so that the descriptor is released after a failed write too;
    // its own result counts because some file systems report a write error only then.
    if (::close(t.fd) != 0 || !written) {
      removeAll();
      return Error{"cannot write file", f.path};
    }
  }
  for (const auto& [temporary, target] : renames) {
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
      removeAll();
      return Error{"cannot write file", target};
    }
  }
  for (const OutputFile* f : special) {
    const int fd = ::open(f->path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && WriteAll(fd, f->bytes);
    // The order matters: close is skipped when the open failed, but is called before a failed
    // write is looked at.
    if (fd < 0 || ::close(fd) != 0 || !written) return Error{"cannot write file", f->path};
  }
  if (standard != nullptr) {
    out.write(reinterpret_cast<const char*>(standard->bytes.data()),
              static_cast<std::streamsize>(standard->bytes.size()));
    // Buffered bytes may fail only when they are pushed out, so the stream is tested after the
    // flush.
    out.flush();
    if (!out) return Error{"cannot write standard output"};
  }
  return Ok{};
}

Result<std::vector<u8>> ReadInput(const std::string& path, std::istream& in) {
  if (path != kStandardStream) return ReadFile(path);
  std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Error{"cannot read standard input"};
  return bytes;
}

Result<ScriptInput> ReadScriptInput(const std::string& path, std::istream& in) {
  std::error_code ec;
  if (path != kStandardStream && std::filesystem::is_directory(path, ec)) {
    return Error{"is a directory", path};
  }
  Result<std::vector<u8>> bytes = ReadInput(path, in);
  if (!bytes) return bytes.error();
  return ScriptInput{path == kStandardStream ? std::string(kStandardInputName) : path,
                     std::string(bytes->begin(), bytes->end())};
}

}  // namespace pc98drv::internal
