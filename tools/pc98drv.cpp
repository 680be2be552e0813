// pc98drv: writes and inspects the driver image, plays call scripts through it and prints the
// entry reference. `pc98drv --help` lists the commands (command/help.cpp) and the exit statuses
// (command/exit_codes.h); man/pc98drv.1 says the same at more length.
//
// Options are read with getopt_long; each command reads its own after the command name, so
// `pc98drv run --help` and `pc98drv run SCRIPT --png FILE` both work. A usage error prints one
// line naming the problem and one pointing to the help, on standard error, and exits with 1.
#include <getopt.h>
#include <pc98drv/version.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "command/dos_host.h"
#include "command/exit_codes.h"
#include "command/help.h"
#include "command/output_files.h"
#include "command/pictures.h"
#include "command/run_command.h"
#include "command/show_command.h"
#include "core/image_head.h"
#include "entries/entry_table.h"
#include "executable/image_builder.h"
#include "executable/loader.h"
#include "realmode/real_mode_image.h"
#include "script/entry_reference.h"

namespace pc98drv::internal {
namespace {

int UsageError(std::string_view command, const std::string& problem) {
  std::fprintf(stderr, "pc98drv%s%.*s: %s\n", command.empty() ? "" : " ",
               static_cast<int>(command.size()), command.data(), problem.c_str());
  std::fputs(UsageHint(command).c_str(), stderr);
  return kExitUsage;
}

// What getopt_long objected to, with the option as the user wrote it. Option strings start with
// ':' so that a missing argument comes back as ':' and an unknown option as '?'.
std::string OptionProblem(int c, char** argv) {
  const char* token = optind > 0 ? argv[optind - 1] : "";
  std::string option;
  if (std::strncmp(token, "--", 2) == 0) {
    option = token;
    option = option.substr(0, option.find('='));
  } else {
    option = std::string("-") + static_cast<char>(optopt);
  }
  if (c == ':') return "option '" + option + "' requires an argument";
  return "unrecognized option '" + option + "'";
}

int PrintHelp(const char* name) {
  std::fputs(CommandHelpText(*FindCommand(name)).c_str(), stdout);
  return kExitOk;
}

std::optional<int> WholeNumber(const char* text) {
  int value = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, ec] = std::from_chars(text, end, value);
  if (ec != std::errc{} || stop != end) return std::nullopt;
  return value;
}

int Report(const Error& e, int status) {
  std::fprintf(stderr, "%s\n", e.text().c_str());
  return status;
}

int ImageCommand(int argc, char** argv) {
  enum : int { kTrap = 1 };
  const option options[] = {{"output", required_argument, nullptr, 'o'},
                            {"trap", no_argument, nullptr, kTrap},
                            {"help", no_argument, nullptr, 'h'},
                            {nullptr, 0, nullptr, 0}};
  std::string output;
  bool trap = false;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:h", options, nullptr)) != -1;) {
    if (c == 'h') return PrintHelp("image");
    if (c == kTrap) {
      trap = true;
      continue;
    }
    if (c != 'o') return UsageError("image", OptionProblem(c, argv));
    output = optarg;
  }
  if (optind != argc)
    return UsageError("image", "unexpected argument '" + std::string(argv[optind]) + "'");
  if (output.empty()) return UsageError("image", "missing -o FILE");
  const OutputFile file{output, trap ? BuildImage() : BuildRealModeDriverImage()};
  Result<Ok> written = WriteOutputFiles(std::span(&file, 1), std::cout);
  return written ? kExitOk : Report(written.error(), kExitBadInput);
}

int InfoCommand(int argc, char** argv) {
  const option options[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    if (c == 'h') return PrintHelp("info");
    return UsageError("info", OptionProblem(c, argv));
  }
  if (optind == argc) return UsageError("info", "missing FILE");
  if (optind + 1 != argc)
    return UsageError("info", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  const std::string path = argv[optind];
  const std::string name = path == kStandardStream ? std::string(kStandardInputName) : path;
  Result<std::vector<u8>> bytes = ReadInput(path, std::cin);
  if (!bytes) return Report(bytes.error(), kExitBadInput);
  Result<ImageHead> head = ReadImageHead(*bytes, name);
  if (!head) return Report(head.error(), kExitBadInput);
  std::printf("name:      %s\n", head->driverName.c_str());
  std::printf("version:   %s\n", head->versionText.c_str());
  std::printf("sign-on:   %s\n", head->signOnLine.c_str());
  std::printf("kind:      %s\n", head->kind == ImageKind::RealMode
                                     ? "real-mode code (a 386 or later)"
                                     : "trap (int F1h, for a host that answers it)");
  std::printf("code:      %u bytes (%u paragraphs)\n", head->codeParagraphs * 16u,
              static_cast<unsigned>(head->codeParagraphs));
  std::printf("data:      %u bytes at paragraph %u\n", static_cast<unsigned>(head->dataBytes),
              static_cast<unsigned>(head->codeParagraphs));
  std::printf("resident:  %u paragraphs\n", static_cast<unsigned>(head->residentParagraphs));
  std::printf("entries:   %d at %04Xh\n", kEntryCount, kEntryTableOffset);
  std::printf("  #  name                 code   bytes\n");
  for (const EntryInfo& e : Entries()) {
    std::printf("%3d  %-20.*s %04Xh  %5d\n", e.index, static_cast<int>(e.name.size()),
                e.name.data(), head->entryOffsets[e.index], e.bytes);
  }
  return kExitOk;
}

int RunScriptCommand(int argc, char** argv) {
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
    kStrict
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
                            {"help", no_argument, nullptr, 'h'},
                            {nullptr, 0, nullptr, 0}};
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
        const std::optional<int> zoom = WholeNumber(optarg);
        if (!zoom || *zoom < 1 || *zoom > kMaxPngZoom) {
          return UsageError("run", "--png-zoom takes a whole number from 1 to " +
                                       std::to_string(kMaxPngZoom) + ", not '" + optarg + "'");
        }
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
      default:
        return UsageError("run", OptionProblem(c, argv));
    }
  }
  if (optind == argc) return UsageError("run", "missing SCRIPT");
  if (optind + 1 != argc)
    return UsageError("run", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  files.script = argv[optind];
  return RunCommand(files, std::cin, std::cout, std::cerr);
}

int DosHostScriptCommand(int argc, char** argv) {
  enum : int { kImageName = 1, kFillMemory, kScreenshot };
  const option options[] = {{"output", required_argument, nullptr, 'o'},
                            {"image-name", required_argument, nullptr, kImageName},
                            {"fill-memory", required_argument, nullptr, kFillMemory},
                            {"screenshot", no_argument, nullptr, kScreenshot},
                            {"help", no_argument, nullptr, 'h'},
                            {nullptr, 0, nullptr, 0}};
  DosHostFiles files;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:h", options, nullptr)) != -1;) {
    if (c == 'h') return PrintHelp("dos-host");
    if (c == 'o') {
      files.output = optarg;
    } else if (c == kImageName) {
      if (!IsDosFileName(optarg))
        return UsageError("dos-host", "--image-name takes a DOS file name (8.3), not '" +
                                          std::string(optarg) + "'");
      files.options.imageName = optarg;
    } else if (c == kFillMemory) {
      const std::optional<int> n = WholeNumber(optarg);
      if (!n || *n < 0 || *n > 0xFFFE)
        return UsageError("dos-host", "--fill-memory takes paragraphs from 0 to 65534, not '" +
                                          std::string(optarg) + "'");
      files.options.fillMemory = static_cast<u16>(*n);
    } else if (c == kScreenshot) {
      files.options.screenshot = true;
    } else {
      return UsageError("dos-host", OptionProblem(c, argv));
    }
  }
  if (optind == argc) return UsageError("dos-host", "missing SCRIPT");
  if (optind + 1 != argc)
    return UsageError("dos-host", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  if (files.output.empty()) return UsageError("dos-host", "missing -o FILE");
  files.script = argv[optind];
  return DosHostCommand(files, std::cin, std::cout, std::cerr);
}

int EntriesCommand(int argc, char** argv) {
  const option options[] = {{"markdown", no_argument, nullptr, 'm'},
                            {"help", no_argument, nullptr, 'h'},
                            {nullptr, 0, nullptr, 0}};
  bool markdown = false;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    if (c == 'h') return PrintHelp("entries");
    if (c != 'm') return UsageError("entries", OptionProblem(c, argv));
    markdown = true;
  }
  if (optind + 1 < argc)
    return UsageError("entries", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  if (markdown && optind < argc)
    return UsageError("entries", "--markdown prints every entry; give no NAME");
  if (markdown) return std::fputs(EntryReferenceMarkdown().c_str(), stdout), kExitOk;
  if (optind == argc) return std::fputs(EntryReferenceText().c_str(), stdout), kExitOk;
  const EntryInfo* entry = FindEntry(argv[optind]);
  if (entry == nullptr)
    return UsageError("entries", "no entry named '" + std::string(argv[optind]) + "'");
  std::fputs(EntryReferenceText(*entry).c_str(), stdout);
  return kExitOk;
}

int ShowPlanesCommand(int argc, char** argv) {
  enum : int { kPng = 1, kPngZoom, kRegion };
  const option options[] = {{"png", required_argument, nullptr, kPng},
                            {"png-zoom", required_argument, nullptr, kPngZoom},
                            {"region", required_argument, nullptr, kRegion},
                            {"help", no_argument, nullptr, 'h'},
                            {nullptr, 0, nullptr, 0}};
  ShowFiles files;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        return PrintHelp("show");
      case kPng:
        files.png = optarg;
        break;
      case kPngZoom: {
        const std::optional<int> zoom = WholeNumber(optarg);
        if (!zoom || *zoom < 1 || *zoom > kMaxPngZoom) {
          return UsageError("show", "--png-zoom takes a whole number from 1 to " +
                                        std::to_string(kMaxPngZoom) + ", not '" + optarg + "'");
        }
        files.pngZoom = *zoom;
        break;
      }
      case kRegion: {
        const std::optional<Region> region = ParseRegion(optarg);
        if (!region)
          return UsageError("show", "--region takes X,Y,W,H, not '" + std::string(optarg) + "'");
        files.region = *region;
        break;
      }
      default:
        return UsageError("show", OptionProblem(c, argv));
    }
  }
  if (optind == argc) return UsageError("show", "missing PLANES");
  if (optind + 1 != argc)
    return UsageError("show", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  files.planes = argv[optind];
  return ShowCommand(files, std::cin, std::cout, std::cerr);
}

int HelpCommand(int argc, char** argv) {
  const option options[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    if (c == 'h') return PrintHelp("help");
    return UsageError("help", OptionProblem(c, argv));
  }
  if (optind == argc) return std::fputs(MainHelp().c_str(), stdout), kExitOk;
  if (optind + 1 != argc)
    return UsageError("help", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  const CommandHelp* command = FindCommand(argv[optind]);
  if (command == nullptr)
    return UsageError("help", "no command named '" + std::string(argv[optind]) + "'");
  std::fputs(CommandHelpText(*command).c_str(), stdout);
  return kExitOk;
}

}  // namespace
}  // namespace pc98drv::internal

int main(int argc, char** argv) {
  using namespace pc98drv::internal;
  const option options[] = {{"help", no_argument, nullptr, 'h'},
                            {"version", no_argument, nullptr, 'V'},
                            {nullptr, 0, nullptr, 0}};
  opterr = 0;
  // '+': stop at the command, whose options are its own.
  for (int c; (c = getopt_long(argc, argv, "+:hV", options, nullptr)) != -1;) {
    if (c == 'h') return std::fputs(MainHelp().c_str(), stdout), kExitOk;
    if (c == 'V') return std::puts("pc98drv " PC98DRV_VERSION_STRING), kExitOk;
    return UsageError("", OptionProblem(c, argv));
  }
  if (optind == argc) return UsageError("", "missing command");
  const std::string command = argv[optind];
  const int n = argc - optind;
  char** args = argv + optind;
  if (command == "image") return ImageCommand(n, args);
  if (command == "info") return InfoCommand(n, args);
  if (command == "run") return RunScriptCommand(n, args);
  if (command == "dos-host") return DosHostScriptCommand(n, args);
  if (command == "entries") return EntriesCommand(n, args);
  if (command == "show") return ShowPlanesCommand(n, args);
  if (command == "help") return HelpCommand(n, args);
  return UsageError("", "unknown command '" + command + "'");
}
