//===- UsingDeclarationsSorterTest.cpp - Using-declaration sorting --------===//

#include "test/format/PassTestSupport.h"
#include "test/testsupport/TextMatchers.h"

#include "format/FormatStyle.h"
#include "format/UsingDeclarationsSorter.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorl;
using namespace quorl::format;
using passtest::runPass;

namespace {

// Checks the sorting of using-declarations at two levels: the label comparison on its own, then
// the whole pass run over small source texts. The style built here switches the sorting on, and
// both pass tests run with it, so their results depend on that one setting. The block tests
// compare complete output texts, which also pins down what must stay in place: blank lines,
// comments, aliases, directives and other code.
FormatStyle usingStyle() {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Cpp);
  Style.SortUsingDeclarations = true;
  return Style;
}

// Passes no ranges to the pass; the range test calls runPass directly because it has to supply
// one.
std::string sortedUsings(const std::string &Code) {
  return runPass<UsingDeclarationsSorter>(Code, usingStyle());
}

TEST(UsingDeclarationsSorterTest, LabelOrder) {
  struct OrderCase {
    const char *L;
    const char *R;
    // Expected result for L before R only. Pairs appear in both directions, so two false results
    // mean the labels are equivalent, as with "::a" and "a".
    bool Less;
  } Cases[] = {
      {"a::B", "a::c", true},
      {"a::c", "a::B", false},
      {"a::c", "a::b::d", true}, // a name of a before one of a nested one
      {"a::b::d", "a::c", false},
      {"a", "a::b", true},
      {"a::b", "a", false},
      {"a::b", "A::b", false}, // case alone never decides
      {"A::b", "a::b", false},
      {"::a", "a", false}, // empty components dropped: equal
      {"a", "::a", false},
      {"a::b::c", "a::c::b", true},
      {"b::a", "a::b::c", false},
  };
  for (const OrderCase &Case : Cases) {
    SCOPED_TRACE(std::string(Case.L) + " < " + Case.R);
    EXPECT_EQ(Case.Less, usingDeclarationLabelLess(Case.L, Case.R));
  }
}

TEST(UsingDeclarationsSorterTest, SortsBlocks) {
  // For inputs with a separator, Expected repeats Input: each block there holds one declaration,
  // so any change would mean that sorting had crossed the separator.
  struct SortCase {
    const char *Name;
    const char *Input;
    const char *Expected;
  } Cases[] = {
      {"sorted by components",
       "using a::c;\nusing a::B;\nusing a::b::d;\n",
       "using a::B;\nusing a::c;\nusing a::b::d;\n"},
      {"case-equal names keep text order",
       "using c::d;\nusing a::b;\nusing A::b;\n",
       "using a::b;\nusing A::b;\nusing c::d;\n"},
      {"duplicate deleted with its line break",
       "using a::b;\nusing a::b;\nint x;\n", "using a::b;\nint x;\n"},
      {"global qualifier and typename",
       "using ::b::x;\nusing typename a::y;\nusing ::a::z;\n",
       "using ::a::z;\nusing ::b::x;\nusing typename a::y;\n"},
      {"a trailing comment moves with its line",
       "using b::x; // bx\nusing a::x;\n", "using a::x;\nusing b::x; // bx\n"},
      {"a blank line separates blocks", "using b::x;\n\nusing a::x;\n",
       "using b::x;\n\nusing a::x;\n"},
      {"a comment line separates blocks", "using b::x;\n// c\nusing a::x;\n",
       "using b::x;\n// c\nusing a::x;\n"},
      {"a code line separates blocks", "using b::x;\nint i;\nusing a::x;\n",
       "using b::x;\nint i;\nusing a::x;\n"},
      {"a using-directive ends a block and stays",
       "using b::x;\nusing namespace std;\nusing a::x;\n",
       "using b::x;\nusing namespace std;\nusing a::x;\n"},
      {"an alias ends a block and stays",
       "using b::x;\nusing T = int;\nusing a::x;\n",
       "using b::x;\nusing T = int;\nusing a::x;\n"},
      {"a directive ends a block", "using b::x;\n#define X 1\nusing a::x;\n",
       "using b::x;\n#define X 1\nusing a::x;\n"},
      {"inside a function body", "void f() {\n  using b::x;\n  using a::x;\n}\n",
       "void f() {\n  using a::x;\n  using b::x;\n}\n"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_TEXT_EQ(Case.Expected, sortedUsings(Case.Input));
  }
}

TEST(UsingDeclarationsSorterTest, BlocksOutsideTheRangesStay) {
  std::string Code = "using b::x;\nusing a::x;\n\nusing d::x;\nusing c::x;\n";
  // Each declaration line takes 12 bytes and the blank line one, so the second block starts at
  // offset 25. The range covers bytes 26 and 27, inside "using d::x;" alone, yet the whole block
  // is sorted, while the first block keeps b before a.
  EXPECT_TEXT_EQ("using b::x;\nusing a::x;\n\nusing c::x;\nusing d::x;\n",
                 runPass<UsingDeclarationsSorter>(Code, usingStyle(),
                                                  {tooling::Range(26, 2)}));
}

} // namespace
