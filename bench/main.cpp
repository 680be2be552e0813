// The benchmark program: Google Benchmark's console output, then the table of the driver against
// the other libraries (versus_bench.cpp), the same workloads through the public interfaces, and
// the pictures' differences, gathered from the runs as they are reported.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// One run as the tables need it: the label already in its printed form, and the counters by key. A
// counter that the benchmark didn't set has no entry here, and the lookups in Finalize turn that
// into -1.
struct Row {
  std::string name;
  std::map<std::string, double> counters;
};

// The workloads' names as the table gives them.
std::string Workload(const std::string& benchmark) {
  static const std::map<std::string, std::string> kNames = {
      {"BM_VersusRandomLines", "10,000 random clipped lines"},
      {"BM_VersusShortLines", "10,000 short lines (1..15 px)"},
      {"BM_VersusFullScreenFill", "full-screen fill"},
      {"BM_VersusRectangles", "1,000 rectangles, sides 1..64"},
      {"BM_VersusFilledCircles", "1,000 filled circles, radius 1..50"},
      {"BM_VersusLinesOfLength", "1,000 lines of length "},
      {"BM_VersusSquares", "1,000 squares of side "},
  };
  // Arguments and options follow the first slash. With no slash, find gives npos and substr keeps
  // the whole name.
  const std::string base = benchmark.substr(0, benchmark.find('/'));
  const auto it = kNames.find(base);
  std::string name = it == kNames.end() ? base : it->second;
  // A trailing space in the table marks a label completed by the first argument:
  // "BM_VersusSquares/16/manual_time" gives "1,000 squares of side 16". Without a second slash the
  // length wraps to a huge value, which substr cuts at the end of the string.
  if (name.back() == ' ') {
    const std::size_t slash = benchmark.find('/');
    name += benchmark.substr(slash + 1, benchmark.find('/', slash + 1) - slash - 1);
  }
  return name;
}

// Collects rows while the library reports runs and prints the three tables once, from Finalize, so
// they follow the console output instead of interrupting it.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      // rfind from position 0 matches only a prefix. Failed runs and aggregates such as mean or
      // median are left out, so with repetitions each repetition gets its own row.
      if (name.rfind("BM_Versus", 0) != 0 || run.error_occurred ||
          run.run_type != Run::RT_Iteration) {
        continue;
      }
      Row row{Workload(name), {}};
      for (const auto& [key, counter] : run.counters) row.counters[key] = counter.value;
      rows_.push_back(row);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // A filter that selects none of these benchmarks leaves the console output without empty
    // tables.
    if (rows_.empty()) return;
    // The order must match the library columns in the headings of the first and third tables. Each
    // name is also the stem of its counter keys, "_us" for time and "_diff" for pixels.
    static const char* const kLibraries[] = {"pixman_a1", "pixman_a8", "sdl2_gfx", "cairo_a1",
                                             "cairo_a8"};
    std::printf("\nThe driver against the other libraries, fastest pass of each (µs):\n\n");
    std::printf(
        "| workload | pc98drv | ns per figure | pixman A1 | pixman A8 | SDL2_gfx | cairo A1 |"
        " cairo A8 | ratio | goal | own kernel | own ratio | memory floor | floor ratio |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows_) {
      // -1 can stand for a missing counter because times, ratios and pixel counts are never
      // negative.
      const auto get = [&](const std::string& key) {
        const auto it = r.counters.find(key);
        return it == r.counters.end() ? -1.0 : it->second;
      };
      const double us = get("driver_us");
      // Microseconds per pass become nanoseconds per figure: 250 µs for 10,000 figures gives 25.
      std::printf("| %s | %.1f | %.0f |", r.name.c_str(), us, us * 1e3 / get("figures"));
      for (const char* lib : kLibraries) {
        const double t = get(std::string(lib) + "_us");
        t < 0 ? std::printf(" — |") : std::printf(" %.1f |", t);
      }
      const double ratio = get("ratio"), goal = get("goal");
      ratio < 0 ? std::printf(" — |") : std::printf(" %.2f |", ratio);
      // The unrounded ratio is compared, so 1.004 against a goal of 1.0 prints as 1.00 and still
      // counts as missed.
      goal > 0 ? std::printf(" ≤ %.1f%s |", goal, ratio > goal ? " (missed)" : "")
               : std::printf(" — |");
      std::printf(" %.1f | %.2f |", get("own_us"), get("own_ratio"));
      const double floor = get("floor_us"), floorRatio = get("floor_ratio");
      floor < 0 ? std::printf(" — |") : std::printf(" %.1f |", floor);
      floorRatio < 0 ? std::printf(" — |\n") : std::printf(" %.2f |\n", floorRatio);
    }
    std::printf(
        "\nThe same calls through the public interfaces: pc98drv_call with the argument words, "
        "and the\nC++ interface's typed entries; what each adds to a call (ns):\n\n");
    std::printf("| workload | internal | pc98drv_call | C++ | pc98drv_call adds | C++ adds |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Row& r : rows_) {
      const auto get = [&](const std::string& key) {
        const auto it = r.counters.find(key);
        return it == r.counters.end() ? -1.0 : it->second;
      };
      // The last two columns come from their own counters, in ns per call, and aren't derived from
      // the three pass times beside them.
      std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.1f |\n", r.name.c_str(), get("driver_us"),
                  get("c_api_us"), get("cpp_us"), get("c_api_ns"), get("cpp_ns"));
    }
    std::printf(
        "\nPictures of the first 200 figures of each workload, each drawn alone on a clear screen: "
        "pixels\n"
        "the driver sets, and pixels where each other picture differs from the driver's:\n\n");
    std::printf(
        "| workload | pc98drv pixels | own kernel | pixman A1 | pixman A8 | SDL2_gfx |"
        " cairo A1 | cairo A8 |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows_) {
      const auto get = [&](const std::string& key) {
        const auto it = r.counters.find(key);
        return it == r.counters.end() ? -1.0 : it->second;
      };
      std::printf("| %s | %.0f | %.0f |", r.name.c_str(), get("driver_px"), get("own_diff"));
      for (const char* lib : kLibraries) {
        const double diff = get(std::string(lib) + "_diff");
        // Zero is a real result, an identical picture, and prints as 0; only a missing counter
        // gives the dash.
        diff < 0 ? std::printf(" — |") : std::printf(" %.0f |", diff);
      }
      std::printf("\n");
    }
  }

 private:
  std::vector<Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  // Initialize takes the flags it knows out of argv, so it must run before the check, which
  // rejects whatever is left.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  // Passing a reporter replaces the library's default one; this call also invokes Finalize after
  // the last run.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
