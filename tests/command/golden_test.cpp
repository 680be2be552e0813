// Every examples/NAME.calls is rendered and compared, decoded pixel by decoded pixel, with
// tests/golden/NAME.png when that file exists. On a mismatch the actual picture and a diff
// picture are written under the build directory. PC98DRV_UPDATE_GOLDEN=1 writes the goldens anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "command/png.h"
#include "command/run_command.h"
#include "display/screen.h"
#include "executable/loader.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

// An absent examples directory gives an empty list, because directory_iterator would throw on it
// while the tests are still being registered, before any of them runs.
std::vector<std::string> ExampleNames() {
  std::vector<std::string> names;
  const fs::path dir = fs::path(PC98DRV_SOURCE_DIR) / "examples";
  if (!fs::is_directory(dir)) return names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".calls") names.push_back(e.path().stem().string());
  }
  // directory_iterator promises no order, so sorting keeps the order of the tests the same from
  // one machine to the next.
  std::sort(names.begin(), names.end());
  return names;
}

// The value must be exactly "1": unset, empty, "0" or "yes" all leave the test comparing.
bool UpdateRequested() {
  const char* flag = std::getenv("PC98DRV_UPDATE_GOLDEN");
  return flag != nullptr && std::string_view(flag) == "1";
}

// Black where both agree on black, grey where they agree on another code, red where they differ.
IndexedImage DiffPicture(const IndexedImage& expected, const IndexedImage& actual) {
  // The three palette entries are black, grey and red, so the 0, 1 and 2 stored by the loop below
  // are indices into them.
  IndexedImage diff{actual.width, actual.height, {}, {{0, 0, 0}, {0x55, 0x55, 0x55}, {0xFF, 0, 0}}};
  diff.pixels.resize(actual.pixels.size());
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    // Pixels are paired by their position in the arrays, and the size check keeps a golden with
    // fewer pixels from being read past its end. The positions it lacks count as different and
    // come out red.
    const bool same = i < expected.pixels.size() && expected.pixels[i] == actual.pixels[i];
    diff.pixels[i] = same ? (actual.pixels[i] == 0 ? 0 : 1) : 2;
  }
  return diff;
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, example_renders_as_its_golden_picture) {
  const std::string name = GetParam();
  const std::string script =
      (fs::path(PC98DRV_SOURCE_DIR) / "examples" / (name + ".calls")).string();
  const fs::path golden = fs::path(PC98DRV_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
  Result<std::vector<u8>> text = ReadFile(script);
  ASSERT_TRUE(text.ok()) << text.error().text();
  Result<PlayedScript> played = PlayScriptText(std::string(text->begin(), text->end()), script);
  ASSERT_TRUE(played.ok()) << played.error().text();
  // A script that parses can still fail while it plays, and that is reported here rather than in
  // the Result. Stopping now keeps a half-drawn picture from being compared or, in update mode,
  // saved as the golden.
  ASSERT_FALSE(played->failure) << played->failure->text();
  const IndexedImage actual = ScreenImage(played->session->video());

  if (UpdateRequested()) {
    fs::create_directories(golden.parent_path());
    Result<Ok> w = WritePng(golden.string(), actual);
    ASSERT_TRUE(w.ok()) << w.error().text();
    return;
  }
  // An example without a golden shows up as skipped, neither passed nor failed, until an update
  // run writes one.
  if (!fs::exists(golden)) GTEST_SKIP() << "no golden picture " << golden;
  Result<IndexedImage> expected = ReadPng(golden.string());
  ASSERT_TRUE(expected.ok()) << expected.error().text();

  std::size_t differing = 0;
  std::string first;
  // Coordinates mean the same in both pictures only when the sizes agree. Otherwise every pixel
  // counts as differing, which also makes sure the pictures are written below.
  if (expected->width == actual.width && expected->height == actual.height) {
    for (int y = 0; y < actual.height; ++y) {
      for (int x = 0; x < actual.width; ++x) {
        if (expected->at(x, y) == actual.at(x, y)) continue;
        if (differing++ == 0) {
          first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): golden " +
                  std::to_string(expected->at(x, y)) + ", actual " +
                  std::to_string(actual.at(x, y));
        }
      }
    }
  } else {
    differing = actual.pixels.size();
    first = "the golden picture is " + std::to_string(expected->width) + " x " +
            std::to_string(expected->height);
  }
  // Palettes are compared apart from the pixel codes, since equal codes can still show other
  // colours. A palette difference alone fails the test but leaves by the return below, without
  // writing pictures.
  EXPECT_EQ(expected->palette, actual.palette) << "palette of " << golden;
  if (differing == 0) return;
  const fs::path out = fs::path(PC98DRV_BINARY_DIR) / "golden-mismatch";
  fs::create_directories(out);
  const std::string actualPath = (out / (name + ".actual.png")).string();
  const std::string diffPath = (out / (name + ".diff.png")).string();
  EXPECT_TRUE(WritePng(actualPath, actual).ok());
  EXPECT_TRUE(WritePng(diffPath, DiffPicture(*expected, actual)).ok());
  ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden << "; " << first
                << "\n  actual: " << actualPath << "\n  diff:   " << diffPath
                << "\n  (PC98DRV_UPDATE_GOLDEN=1 rewrites the golden)";
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so "two-boxes"
// becomes "two_boxes". The results must also be unique, so two examples may not differ in
// punctuation alone.
std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string s = info.param;
  for (char& c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return s;
}

INSTANTIATE_TEST_SUITE_P(Examples, GoldenTest, ::testing::ValuesIn(ExampleNames()), TestName);
// When ExampleNames() finds nothing the suite has no instances, which GoogleTest would otherwise
// report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenTest);

}  // namespace
}  // namespace pc98drv::internal
