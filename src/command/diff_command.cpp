/*
 * Turns two files into indexed screens, compares them and reports the result as text, as a PNG or
 * as both. DiffMain only parses options into a DiffFiles and passes the process streams on, so
 * DiffCommand holds the whole flow: load A, load B, compare, write the picture, print the report.
 * Each step that fails prints its error and ends with kDiffTrouble, which keeps a failure apart
 * from a real difference.
 */
#include "command/diff_command.h"

#include <algorithm>
#include <iostream>

#include "command/command_line.h"
#include "command/output_files.h"
#include "command/pictures.h"
#include "command/png.h"
#include "command/run_command.h"

namespace pc98drv::internal {
namespace {

// The screen a file holds: a planes dump is read as `show` reads it, anything else is played as
// a call script on a fresh machine, as `run` plays it.
Result<IndexedImage> ScreenOf(const std::string& path, std::istream& in) {
  Result<std::vector<u8>> bytes = ReadInput(path, in);
  if (!bytes) return bytes.error();
  const std::string name = path == kStandardStream ? std::string(kStandardInputName) : path;
  // A zero byte marks the input as binary even when its size is not that of a dump, so such a file
  // is answered by ScreenFromPlanes and not by the script parser.
  const bool binary = std::find(bytes->begin(), bytes->end(), u8{0}) != bytes->end();
  if (bytes->size() == kPlanesDumpBytes || binary) {
    Result<IndexedImage> screen = ScreenFromPlanes(*bytes);
    if (!screen) return Error{screen.error().message, name};
    return screen;
  }
  Result<PlayedScript> played = PlayScriptText(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), name);
  if (!played) return played.error();
  // A call that failed during play is an error of the whole file; the half-drawn screen is not
  // compared.
  if (played->failure) return *played->failure;
  return ScreenImage(played->session->video());
}

// The name used in the report: "-" becomes kStandardInputName, and other paths come back
// unchanged, without quote marks.
std::string Quoted(const std::string& path) {
  return path == kStandardStream ? std::string(kStandardInputName) : path;
}

}  // namespace

IndexedImage DifferencePicture(const IndexedImage& a, const IndexedImage& b) {
  IndexedImage out{b.width, b.height, b.pixels, {}};
  for (std::size_t i = 0; i < 16; ++i) {
    const Rgb c = i < b.palette.size() ? b.palette[i] : Rgb{};
    // Black becomes 0x20 and full light 0x20 + 255 / 3 = 117, so the sum fits a byte.
    const auto dim = [](u8 v) { return static_cast<u8>(0x20 + v / 3); };
    out.palette.push_back({dim(c.r), dim(c.g), dim(c.b)});
  }
  out.palette.push_back(kDifferenceColor);
  for (int y = 0; y < std::min(a.height, b.height); ++y) {
    for (int x = 0; x < std::min(a.width, b.width); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * b.width + x;
      // The mask keeps the codes of `b` within 0 to 15 in the compared area, so 16 there can only
      // mean a difference. Pixels of `b` beyond the size of `a` are not compared and keep their
      // code.
      out.pixels[i] = a.at(x, y) == b.at(x, y) ? static_cast<u8>(b.pixels[i] & 15) : u8{16};
    }
  }
  return out;
}

int DiffCommand(const DiffFiles& files, std::istream& in, std::ostream& out, std::ostream& err) {
  const auto usage = [&](const std::string& problem) {
    err << "pc98drv diff: " << problem << "\n"
        << "Try 'pc98drv diff --help' for more information.\n";
    return kDiffTrouble;
  };
  // One stream cannot supply two files, so this is refused before anything is read.
  if (files.a == kStandardStream && files.b == kStandardStream) {
    return usage("only one of A and B can be standard input");
  }
  if (files.pngZoom < 1 || files.pngZoom > kMaxPngZoom) {
    return usage("--png-zoom takes a whole number from 1 to " + std::to_string(kMaxPngZoom));
  }
  Result<IndexedImage> a = ScreenOf(files.a, in);
  if (!a) return err << a.error().text() << "\n", kDiffTrouble;
  Result<IndexedImage> b = ScreenOf(files.b, in);
  if (!b) return err << b.error().text() << "\n", kDiffTrouble;
  const ScreenDifference d = CompareScreens(*a, *b);
  // The picture is written before the report, so a failed write leaves no report that looks like
  // success.
  if (!files.png.empty()) {
    Result<std::vector<u8>> png = EncodePng(Enlarged(DifferencePicture(*a, *b), files.pngZoom));
    if (!png) return err << Error{png.error().message, files.png}.text() << "\n", kDiffTrouble;
    const OutputFile file{files.png, std::move(*png)};
    Result<Ok> written = WriteOutputFiles(std::span(&file, 1), out);
    if (!written) return err << written.error().text() << "\n", kDiffTrouble;
  }
  // With --png - the picture has gone to `out`, and text after it would spoil the PNG; the exit
  // status still tells the result.
  if (files.png != kStandardStream) {
    const std::string names = Quoted(files.a) + " and " + Quoted(files.b);
    if (d.pixels == 0) {
      out << names << ": the same screen\n";
    } else {
      out << names << " differ: " << d.pixels << " pixel" << (d.pixels == 1 ? "" : "s")
          << " within " << d.box.x << "," << d.box.y << "," << d.box.width << "," << d.box.height
          << " (X,Y,W,H)\n";
    }
  }
  return d.pixels == 0 ? kDiffSame : kDiffDifferent;
}

int DiffMain(int argc, char** argv) {
  enum : int { kPng = 1, kPngZoom };
  const option options[] = {{"png", required_argument, nullptr, kPng},
                            {"png-zoom", required_argument, nullptr, kPngZoom},
                            {"help", no_argument, nullptr, 'h'},
                            {nullptr, 0, nullptr, 0}};
  DiffFiles files;
  // Zero makes glibc's getopt start afresh, so an earlier parse in the same process leaves no
  // state behind.
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        return PrintHelp("diff");
      case kPng:
        files.png = optarg;
        break;
      case kPngZoom: {
        const Result<int> zoom = NumberOption("png-zoom", "a whole number", 1, kMaxPngZoom, optarg);
        if (!zoom) return UsageError("diff", zoom.error().message);
        files.pngZoom = *zoom;
        break;
      }
      default:
        return UsageError("diff", OptionProblem(c, argv, options), kDiffTrouble);
    }
  }
  // getopt_long has moved the operands behind the options by now, so they are counted from optind.
  if (argc - optind < 2) return UsageError("diff", "missing A or B", kDiffTrouble);
  if (argc - optind > 2) {
    return UsageError("diff", "unexpected argument '" + std::string(argv[optind + 2]) + "'",
                      kDiffTrouble);
  }
  files.a = argv[optind];
  files.b = argv[optind + 1];
  return DiffCommand(files, std::cin, std::cout, std::cerr);
}

}  // namespace pc98drv::internal
