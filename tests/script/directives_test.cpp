#include "script/directives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "script/script.h"

namespace pc98drv::internal {
namespace {

// Each described directive as a script writes it, and the statement the parser makes of it: the
// description names only words the parser takes as directives, and shows them as written.
TEST(Directives, EachDescribedDirectiveIsOneTheParserTakes) {
  const std::map<std::string_view, std::pair<std::string, Statement::Kind>> written = {
      {"data", {"data b 1 -128 255 \"xy\"", Statement::Kind::Block}},
      {"words", {"words w 1 0xFFFF -1", Statement::Kind::Block}},
      {"init", {"init 0xA55A", Statement::Kind::Init}},
  };
  for (const DirectiveInfo& d : kDirectives) {
    SCOPED_TRACE(std::string(d.name));
    EXPECT_EQ(d.usage.substr(0, d.name.size() + 1), std::string(d.name) + " ");
    const auto example = written.find(d.name);
    ASSERT_NE(example, written.end()) << "no example of this directive";
    Result<Script> script = ParseScript(example->second.first + "\n", "t.calls");
    ASSERT_TRUE(script) << script.error().text();
    ASSERT_EQ(script->statements.size(), 1u);
    EXPECT_EQ(script->statements[0].kind, example->second.second);
  }
  for (const auto& entry : written) {
    const auto& name = entry.first;  // not a structured binding: clang 14 cannot capture one
    EXPECT_TRUE(
        std::ranges::any_of(kDirectives, [&](const DirectiveInfo& d) { return d.name == name; }))
        << name << " is a directive the description leaves out";
  }
}

// The guide to the script format lists each directive by the usage the playground shows.
TEST(Directives, TheGuideListsEachByItsUsage) {
  std::ifstream in(std::filesystem::path(PC98DRV_SOURCE_DIR) / "docs" / "call-scripts.md");
  ASSERT_TRUE(in);
  std::stringstream guide;
  guide << in.rdbuf();
  for (const DirectiveInfo& d : kDirectives) {
    EXPECT_NE(guide.str().find("\n- `" + std::string(d.usage) + "` "), std::string::npos)
        << d.usage;
  }
}

}  // namespace
}  // namespace pc98drv::internal
