//===- AnnotatorFormattingTest.cpp - The annotator's limits, end to end ---===//
//
// Inputs that push the annotator's bracket handling to its limits, run
// through the whole formatter: they are formatted (or left alone) without
// harm, and formatting the result again changes nothing.
//
//===----------------------------------------------------------------------===//

#include "FormatTestSupport.h"

#include "format/Format.h"
#include "format/FormatStyle.h"

#include "gtest/gtest.h"

#include <string>

using namespace quorl;
using namespace quorl::format;

namespace {

using LK = FormatStyle::LanguageKind;

// Every '<' of sixty comparisons in a braced list is tried as a template
// opener at ever deeper levels; the list is still formatted as comparisons.
TEST(AnnotatorFormattingTest, ManyComparisonsInABracedList) {
  std::string Code = "bool t[] = {";
  for (unsigned I = 0; I < 60; ++I)
    Code += (I ? ", a" : "a") + std::to_string(I) + "<b" + std::to_string(I);
  Code += "};\n";
  FormatStyle Style = getOXILStyle(LK::Cpp);
  FormattingAttemptStatus Status;
  std::string Formatted = formattest::formatWhole(Code, Style, "a.cpp", &Status);
  EXPECT_TRUE(Status.Complete);
  for (unsigned I = 0; I < 60; ++I) {
    std::string Comparison = "a" + std::to_string(I) + " < b" + std::to_string(I);
    EXPECT_NE(std::string::npos, Formatted.find(Comparison)) << Comparison;
  }
  EXPECT_EQ(0u, Formatted.find("bool t[] = {a0 < b0,")) << Formatted;
  EXPECT_EQ(Formatted, formattest::formatWhole(Formatted, Style, "a.cpp"));
  EXPECT_EQ(formattest::significantTokens(Code, Style),
            formattest::significantTokens(Formatted, Style));
}

// Far too deep nesting is left as written instead of exhausting the stack.
TEST(AnnotatorFormattingTest, DeepNestingIsLeftAlone) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  std::string Parens = "x = " + std::string(200000, '(') + ";\n";
  EXPECT_EQ(Parens, formattest::formatWhole(Parens, Style, "a.cpp"));
}

} // namespace
