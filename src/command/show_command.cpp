/*
 * Turns a planes dump back into a screen and writes it as a PNG or, with no PNG named, as rows of
 * colour codes. ShowMain parses the command line into a ShowFiles, which ShowCommand carries out
 * on the streams given, returning the exit status.
 */
#include "command/show_command.h"

#include <cstdio>
#include <iostream>

#include "command/command_line.h"
#include "command/exit_codes.h"
#include "command/output_files.h"
#include "command/png.h"

namespace pc98drv::internal {

int ShowCommand(const ShowFiles& files, std::istream& in, std::ostream& out, std::ostream& err) {
  // Checked before any input is read, even when no PNG is asked for; a direct caller's zoom has
  // not passed through NumberOption.
  if (files.pngZoom < 1 || files.pngZoom > kMaxPngZoom) {
    err << "pc98drv show: --png-zoom takes a whole number from 1 to " << kMaxPngZoom << "\n"
        << "Try 'pc98drv show --help' for more information.\n";
    return kExitUsage;
  }
  // ScreenFromPlanes sees only bytes, so its error is rebuilt with the dump's name.
  const std::string name =
      files.planes == kStandardStream ? std::string(kStandardInputName) : files.planes;
  Result<std::vector<u8>> dump = ReadInput(files.planes, in);
  if (!dump) return err << dump.error().text() << "\n", kExitBadInput;
  Result<IndexedImage> screen = ScreenFromPlanes(*dump);
  if (!screen) return err << Error{screen.error().message, name}.text() << "\n", kExitBadInput;
  // The region applies only to the printed codes; a PNG gets the whole screen.
  if (files.png.empty()) {
    out << CodeRows(*screen, files.region);
    return kExitOk;
  }
  Result<std::vector<u8>> png = EncodePng(Enlarged(*screen, files.pngZoom));
  if (!png) return err << Error{png.error().message, files.png}.text() << "\n", kExitBadInput;
  const OutputFile file{files.png, std::move(*png)};
  Result<Ok> written = WriteOutputFiles(std::span(&file, 1), out);
  if (!written) return err << written.error().text() << "\n", kExitBadInput;
  return kExitOk;
}

int ShowMain(int argc, char** argv) {
  enum : int { kPng = 1, kPngZoom, kRegion };
  const option options[] = {{"png", required_argument, nullptr, kPng},
                            {"png-zoom", required_argument, nullptr, kPngZoom},
                            {"region", required_argument, nullptr, kRegion},
                            {"help", no_argument, nullptr, 'h'},
                            {nullptr, 0, nullptr, 0}};
  ShowFiles files;
  // Zero makes glibc's getopt_long start afresh, whatever an earlier scan left behind.
  optind = 0;
  // The leading colon keeps getopt_long silent and tells a missing argument (':') from an unknown
  // option ('?'); both reach default.
  for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        return PrintHelp("show");
      case kPng:
        files.png = optarg;
        break;
      case kPngZoom: {
        const Result<int> zoom = NumberOption("png-zoom", "a whole number", 1, kMaxPngZoom, optarg);
        if (!zoom) return UsageError("show", zoom.error().message);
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
        return UsageError("show", OptionProblem(c, argv, options));
    }
  }
  // getopt_long has moved operands behind the options: `show dump --png x` ends with optind 3 and
  // argc 4.
  if (optind == argc) return UsageError("show", "missing PLANES");
  if (optind + 1 != argc)
    return UsageError("show", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  files.planes = argv[optind];
  return ShowCommand(files, std::cin, std::cout, std::cerr);
}

}  // namespace pc98drv::internal
