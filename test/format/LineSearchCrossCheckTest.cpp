//===- LineSearchCrossCheckTest.cpp - The line search against a plain one -===//
//
// The line formatter's search keeps its seen states in prefix classes,
// shares the stacks of its states and recycles their nodes. Here it is
// checked against the search at its plainest (every state kept whole, one
// ordered set), which test/format/programs/layout-cost.cpp runs beside the
// real layout: over lines of the shapes real code breaks most, under
// styles that break them in different ways, both must choose the same
// breaks, also where two layouts cost the same.
//
//===----------------------------------------------------------------------===//

#include "test/testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const LayoutCostPath = QUORL_PROGRAM_LAYOUT_COST;

/// How many times Needle occurs in Text.
size_t countOf(const std::string &Text, const std::string &Needle) {
  size_t Count = 0;
  for (size_t At = Text.find(Needle); At != std::string::npos;
       At = Text.find(Needle, At + Needle.size()))
    ++Count;
  return Count;
}

TEST(LineSearchCrossCheckTest, ChoosesWhatAPlainSearchChooses) {
  const char *const Styles[] = {
      "Google",
      "{BasedOnStyle: Google, ColumnLimit: 50}",
      "{BasedOnStyle: Mozilla, ColumnLimit: 60}",
      "{BasedOnStyle: Chromium, BinPackArguments: false, "
      "AlignAfterOpenBracket: AlwaysBreak}",
  };
  for (const char *Style : Styles) {
    SCOPED_TRACE(Style);
    testsupport::ChildResult Run = testsupport::runProgram(
        LayoutCostPath, {"layout-cost", std::string("-style=") + Style, "-all",
                         "-search", "LineSearch/shapes.cc", "1-100000"});
    ASSERT_EQ(0, Run.Status) << Run.Err;
    // Most lines of the fixture are searched; none may end elsewhere.
    EXPECT_GE(countOf(Run.Out, "  plain search: "), 20u) << Run.Out;
    EXPECT_EQ(0u, countOf(Run.Out, "another path")) << Run.Out;
    EXPECT_EQ(0u, countOf(Run.Out, "plain search: no layout")) << Run.Out;
    EXPECT_NE(std::string::npos, Run.Out.find("plain search disagrees 0\n"))
        << Run.Out;
  }
}

} // namespace
