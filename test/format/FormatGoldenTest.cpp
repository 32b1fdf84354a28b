//===- FormatGoldenTest.cpp - Whole files formatted against golden files --===//
//
// Each directory under test/format named after a language holds cases
// NAME.in, NAME.style (a style text read over the language's base style)
// and NAME.expected. Every case is also checked for two properties of the
// output: formatting it again changes nothing, and its tokens are those
// of the input after the passes that run before the layout.
//
//===----------------------------------------------------------------------===//

#include "test/format/FormatTestSupport.h"
#include "test/testsupport/Golden.h"
#include "test/testsupport/TextMatchers.h"

#include "format/FormatStyle.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorl;
using namespace quorl::format;

namespace {

struct LanguageDir {
  const char *Dir;
  FormatStyle::LanguageKind Language;
  const char *FileName; // the name the cases are formatted under
};

const LanguageDir LanguageDirs[] = {
    {"cpp", FormatStyle::LanguageKind::Cpp, "case.cc"},
    {"java", FormatStyle::LanguageKind::Java, "Case.java"},
    {"javascript", FormatStyle::LanguageKind::JavaScript, "case.js"},
    {"proto", FormatStyle::LanguageKind::Proto, "case.proto"},
};

std::string formatCase(const testsupport::GoldenCase &Case,
                       const LanguageDir &Dir) {
  FormatStyle Style = getOXILStyle(Dir.Language);
  std::string StyleText = Case.side("style");
  if (std::error_code EC = parseConfiguration(StyleText, &Style)) {
    ADD_FAILURE() << Case.path("style") << ": " << EC.message();
    return "";
  }
  FormattingAttemptStatus Status;
  std::string Output =
      formattest::formatWhole(Case.Input, Style, Dir.FileName, &Status);
  EXPECT_TRUE(Status.Complete) << Case.Name << ": line " << Status.Line;
  EXPECT_TEXT_EQ(Output, formattest::formatWhole(Output, Style, Dir.FileName))
      << Case.Name << ": formatting the output again changes it";
  // Cut strings and reflowed comments keep their words; with both
  // switches off every token must stay as it is. The passes before the
  // layout change tokens on purpose (end comments, sorted
  // using-declarations, quotes).
  bool Rejoined = Style.BreakStringLiterals || Style.ReflowComments;
  EXPECT_EQ(formattest::significantTokens(
                formattest::withPassesBeforeLayout(Case.Input, Style,
                                                   Dir.FileName),
                Style, Rejoined),
            formattest::significantTokens(Output, Style, Rejoined))
      << Case.Name << ": the output's tokens differ from the input's";
  return Output;
}

TEST(FormatGoldenTest, FormatsEveryCase) {
  for (const LanguageDir &Dir : LanguageDirs) {
    SCOPED_TRACE(Dir.Dir);
    testsupport::runGoldenDirectory(
        std::string(QUORL_TEST_SOURCE_DIR) + "/" + Dir.Dir,
        [&](const testsupport::GoldenCase &Case) {
          return formatCase(Case, Dir);
        });
  }
}

} // namespace
