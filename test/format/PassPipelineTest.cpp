//===- PassPipelineTest.cpp - The passes of the reformat pipeline ---------===//
//
// Which passes reformat runs before the layout, in what order, and how
// their edits merge into one set on the input with the ranges carried
// along.
//
//===----------------------------------------------------------------------===//

#include "test/format/PassTestSupport.h"
#include "test/testsupport/TextMatchers.h"

#include "format/Format.h"
#include "format/FormatStyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorl;
using namespace quorl::format;
using passtest::applied;
using passtest::wholeText;

namespace {

FormatStyle cppStyle(bool FixNamespaceComments, bool SortUsingDeclarations) {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Cpp);
  Style.FixNamespaceComments = FixNamespaceComments;
  Style.SortUsingDeclarations = SortUsingDeclarations;
  return Style;
}

std::string formatted(const std::string &Code, const FormatStyle &Style,
                      const std::vector<tooling::Range> &Ranges,
                      const char *FileName = "x.cc") {
  return applied(Code, reformat(Style, Code, Ranges, FileName));
}

const char NamespaceWithUsings[] =
    "namespace a {\nusing b::y;\nusing b::x;\nint   z;\n}\n";

TEST(PassPipelineTest, PassesRunUnderTheirConditions) {
  struct PipelineCase {
    bool FixNamespaceComments;
    bool SortUsingDeclarations;
    const char *Expected;
  } Cases[] = {
      {true, true,
       "namespace a {\nusing b::x;\nusing b::y;\nint z;\n} // namespace a\n"},
      {true, false,
       "namespace a {\nusing b::y;\nusing b::x;\nint z;\n} // namespace a\n"},
      {false, true, "namespace a {\nusing b::x;\nusing b::y;\nint z;\n}\n"},
      {false, false, "namespace a {\nusing b::y;\nusing b::x;\nint z;\n}\n"},
  };
  std::string Code = NamespaceWithUsings;
  for (const PipelineCase &Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.FixNamespaceComments) + "/" +
                 std::to_string(Case.SortUsingDeclarations));
    FormatStyle Style =
        cppStyle(Case.FixNamespaceComments, Case.SortUsingDeclarations);
    tooling::Replacements Replaces =
        reformat(Style, Code, wholeText(Code), "x.cc");
    // One set on the input text, whatever the passes did before.
    EXPECT_TEXT_EQ(Case.Expected, applied(Code, Replaces));
  }
}

TEST(PassPipelineTest, OnlyCppGetsTheCppPasses) {
  // Objective-C has the formatting pass alone.
  FormatStyle Style = cppStyle(true, true);
  Style.Language = FormatStyle::LanguageKind::ObjC;
  EXPECT_TEXT_EQ("namespace a {\nusing b::y;\nusing b::x;\nint z;\n}\n",
                 formatted(NamespaceWithUsings, Style,
                           wholeText(NamespaceWithUsings), "x.mm"));
}

TEST(PassPipelineTest, RangesFollowTheEditsOfEarlierPasses) {
  // The end comment is written before the second range; the layout must
  // still find "int   w;" there and leave "int   v;" alone.
  std::string Code = "namespace a {\nint x;\nint y;\nint z;\n}\nint   v;\n"
                     "int   w;\n";
  std::vector<tooling::Range> Ranges = {tooling::Range(35, 1),
                                        tooling::Range(46, 8)};
  EXPECT_TEXT_EQ("namespace a {\nint x;\nint y;\nint z;\n} // namespace a\n"
                 "int   v;\nint w;\n",
                 formatted(Code, cppStyle(true, false), Ranges));
}

TEST(PassPipelineTest, DisableFormatStopsEveryPass) {
  FormatStyle Style = cppStyle(true, true);
  Style.DisableFormat = true;
  EXPECT_TRUE(reformat(Style, NamespaceWithUsings,
                       wholeText(NamespaceWithUsings), "x.cc")
                  .empty());
}

TEST(PassPipelineTest, JavaScriptRequotesUnlessLeave) {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::JavaScript);
  std::string Code = "let a = \"x\";\n";
  Style.JavaScriptQuotes = FormatStyle::JavaScriptQuoteStyle::Leave;
  EXPECT_TEXT_EQ(Code, formatted(Code, Style, wholeText(Code), "x.js"));
  Style.JavaScriptQuotes = FormatStyle::JavaScriptQuoteStyle::Single;
  EXPECT_TEXT_EQ("let a = 'x';\n",
                 formatted(Code, Style, wholeText(Code), "x.js"));
  // Requoting is a JavaScript pass only.
  FormatStyle Cpp = cppStyle(false, false);
  Cpp.JavaScriptQuotes = FormatStyle::JavaScriptQuoteStyle::Single;
  std::string CppCode = "auto a = \"x\";\n";
  EXPECT_TEXT_EQ(CppCode, formatted(CppCode, Cpp, wholeText(CppCode)));
}

} // namespace
