//===- PassesGoldenTest.cpp - Sorting and fixing passes on whole files ----===//
//
// The cases of test/format/passes go the road of the tool: includes or
// imports sorted first, then the text reformatted (namespace end comments,
// using-declarations, requoting and the layout). A case's language comes
// from its name's prefix ("cpp-", "java-", "js-"); NAME.style is read over
// that language's base style. Running the road again must change nothing.
//
//===----------------------------------------------------------------------===//

#include "test/format/PassTestSupport.h"
#include "test/testsupport/Golden.h"
#include "test/testsupport/TextMatchers.h"

#include "format/Format.h"
#include "format/FormatStyle.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorl;
using namespace quorl::format;

namespace {

struct CasePrefix {
  const char *Prefix;
  FormatStyle::LanguageKind Language;
  const char *FileName;
};

const CasePrefix CasePrefixes[] = {
    {"cpp-", FormatStyle::LanguageKind::Cpp, "case.cc"},
    {"java-", FormatStyle::LanguageKind::Java, "Case.java"},
    {"js-", FormatStyle::LanguageKind::JavaScript, "case.js"},
};

/// Sorts, then reformats, the whole of Code.
std::string sortAndFormat(const std::string &Code, const FormatStyle &Style,
                          const char *FileName) {
  std::string Sorted = passtest::sorted(Code, Style, FileName);
  return passtest::applied(
      Sorted, reformat(Style, Sorted, passtest::wholeText(Sorted), FileName));
}

std::string runCase(const testsupport::GoldenCase &Case) {
  for (const CasePrefix &Prefix : CasePrefixes) {
    if (Case.Name.compare(0, strlen(Prefix.Prefix), Prefix.Prefix) != 0)
      continue;
    FormatStyle Style = getOXILStyle(Prefix.Language);
    if (std::error_code EC = parseConfiguration(Case.side("style"), &Style)) {
      ADD_FAILURE() << Case.path("style") << ": " << EC.message();
      return "";
    }
    std::string Output = sortAndFormat(Case.Input, Style, Prefix.FileName);
    EXPECT_TEXT_EQ(Output, sortAndFormat(Output, Style, Prefix.FileName))
        << Case.Name << ": a second run changes the output";
    return Output;
  }
  ADD_FAILURE() << Case.Name << ": no language prefix";
  return "";
}

TEST(PassesGoldenTest, SortsAndFixesEveryCase) {
  testsupport::runGoldenDirectory(std::string(QUORL_TEST_SOURCE_DIR) +
                                      "/passes",
                                  runCase);
}

} // namespace
