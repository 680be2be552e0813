// pc98drv: writes and inspects the driver image and plays call scripts through it.
//
//   pc98drv image -o FILE        write the driver image
//   pc98drv info FILE            print the image's head and entry table
//   pc98drv run SCRIPT [--png FILE] [--planes FILE] [--workbuffer FILE] [--log FILE] [--cpu]
//                      [--image FILE] [--record FILE]
//                                play a call script (docs/call-scripts.md); with --cpu the
//                                calls are executed by the emulated x86 processor; with --image
//                                the driver image is read from FILE instead of the built-in one;
//                                with --record the calls dispatched are written to FILE as a
//                                call script
//
// Exit status: 0 success, 1 usage, 2 a bad input file (a script error: nothing runs),
// 3 a call of the script could not be completed.
#include <getopt.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "command/run_command.h"
#include "core/image_head.h"
#include "frame/entry_table.h"
#include "host/image_builder.h"
#include "host/loader.h"

namespace pc98drv {
namespace {

constexpr int kUsage = 1;
constexpr int kBadInput = 2;

void Usage() {
  std::fprintf(
      stderr,
      "usage: pc98drv image -o FILE\n"
      "       pc98drv info FILE\n"
      "       pc98drv run SCRIPT [--png FILE] [--planes FILE] [--workbuffer FILE] [--log FILE]"
      " [--cpu]\n"
      "                          [--image FILE] [--record FILE]\n");
}

int ImageCommand(int argc, char** argv) {
  const option options[] = {{"output", required_argument, nullptr, 'o'}, {nullptr, 0, nullptr, 0}};
  std::string output;
  optind = 1;
  for (int c; (c = getopt_long(argc, argv, "o:", options, nullptr)) != -1;) {
    if (c != 'o') return Usage(), kUsage;
    output = optarg;
  }
  if (output.empty() || optind != argc) return Usage(), kUsage;
  const auto image = BuildImage();
  std::ofstream out(output, std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  if (!out) {
    std::fprintf(stderr, "%s: error: cannot write file\n", output.c_str());
    return kBadInput;
  }
  return 0;
}

int InfoCommand(int argc, char** argv) {
  if (argc != 2) return Usage(), kUsage;
  const std::string path = argv[1];
  auto bytes = ReadFile(path);
  if (!bytes) return std::fprintf(stderr, "%s\n", bytes.error().text().c_str()), kBadInput;
  auto head = ReadImageHead(*bytes, path);
  if (!head) return std::fprintf(stderr, "%s\n", head.error().text().c_str()), kBadInput;
  std::printf("name:      %s\n", head->driverName.c_str());
  std::printf("version:   %s\n", head->versionText.c_str());
  std::printf("sign-on:   %s\n", head->signOnLine.c_str());
  std::printf("resident:  %u paragraphs\n", static_cast<unsigned>(kResidentParagraphs));
  std::printf("entries:   %d at %04Xh\n", kEntryCount, kEntryTableOffset);
  std::printf("  #  name                 code   bytes\n");
  for (const EntryInfo& e : Entries()) {
    std::printf("%3d  %-20.*s %04Xh  %5d\n", e.index, static_cast<int>(e.name.size()),
                e.name.data(), head->entryOffsets[e.index], e.bytes);
  }
  return 0;
}

int RunScriptCommand(int argc, char** argv) {
  enum : int { kPng = 1, kPlanes, kWorkBuffer, kLog, kCpu, kImage, kRecord };
  const option options[] = {{"png", required_argument, nullptr, kPng},
                            {"planes", required_argument, nullptr, kPlanes},
                            {"workbuffer", required_argument, nullptr, kWorkBuffer},
                            {"log", required_argument, nullptr, kLog},
                            {"cpu", no_argument, nullptr, kCpu},
                            {"image", required_argument, nullptr, kImage},
                            {"record", required_argument, nullptr, kRecord},
                            {nullptr, 0, nullptr, 0}};
  RunFiles files;
  optind = 1;
  for (int c; (c = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
    switch (c) {
      case kPng:
        files.png = optarg;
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
      case kCpu:
        files.route = CallRoute::Cpu;
        break;
      case kImage:
        files.image = optarg;
        break;
      case kRecord:
        files.record = optarg;
        break;
      default:
        return Usage(), kUsage;
    }
  }
  if (optind + 1 != argc) return Usage(), kUsage;
  files.script = argv[optind];
  return RunCommand(files, std::cout, std::cerr);
}

}  // namespace
}  // namespace pc98drv

int main(int argc, char** argv) {
  using namespace pc98drv;
  if (argc < 2) return Usage(), kUsage;
  const std::string command = argv[1];
  if (command == "image") return ImageCommand(argc - 1, argv + 1);
  if (command == "info") return InfoCommand(argc - 1, argv + 1);
  if (command == "run") return RunScriptCommand(argc - 1, argv + 1);
  Usage();
  return kUsage;
}
