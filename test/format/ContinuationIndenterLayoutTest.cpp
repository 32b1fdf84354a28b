//===- ContinuationIndenterLayoutTest.cpp - Placing tokens end to end -----===//
//
// Whole texts formatted through the reformat entry, each case showing one
// placement rule of the continuation indenter (alignment after brackets,
// continuation indents, operators, initializers, lists, tabs). Every case
// is also formatted a second time, which must change nothing, and keeps
// the input's non-blank characters.
//
//===----------------------------------------------------------------------===//

#include "format/Format.h"
#include "format/FormatStyle.h"
#include "tooling/ApplyReplacements.h"

#include "gtest/gtest.h"

#include <string>
#include <vector>

using namespace quorl;
using namespace quorl::format;
using oxil::StringRef;

namespace {

// Formats the whole text and returns the result. The formatter only yields replacements, which are
// applied to the unchanged input here.
std::string format(StringRef Code, const FormatStyle &Style) {
  // A single range from offset 0 over the full size asks for every line to be formatted.
  std::vector<tooling::Range> Ranges{
      tooling::Range(0, static_cast<unsigned>(Code.size()))};
  tooling::Replacements Replaces = reformat(Style, Code, Ranges);
  oxil::Expected<std::string> Result =
      tooling::applyAllReplacements(Code, Replaces);
  // The error is taken out and consumed, and a marker text is returned in its place. The marker
  // equals no expected layout, so the comparison in the caller fails and prints it.
  if (!Result) {
    oxil::consumeError(Result.takeError());
    return "<replacements do not apply>";
  }
  return *Result;
}

// Drops spaces, tabs and both line-break characters and keeps the rest in order. Two texts that
// agree after this differ in nothing but blanks.
std::string withoutBlanks(StringRef Text) {
  std::string Result;
  for (char C : Text)
    if (C != ' ' && C != '\t' && C != '\n' && C != '\r')
      Result += C;
  return Result;
}

// One row of the table: a configuration, a text, and the layout it has to take. The name is
// printed when the row fails.
struct LayoutCase {
  const char *Name;
  const char *Style; // YAML
  const char *Input;
  const char *Expected;
};

TEST(ContinuationIndenterLayoutTest, PlacesTokensByTheRules) {
  // The limits are chosen so that one more token would not fit. In the first row "f(aaaaaaaaaa,
  // bbbbbbbbbb," takes 25 of 30 columns and " cccccccccc);" needs 13 more. In the second,
  // "someFunction(" already takes 13, so even two arguments end at column 36. In the long braced
  // list, seven columns of width 3 with six blanks take 27, which after the 11 of "int a[] = {"
  // makes 38 of 40; an eighth column would make 42.
  const LayoutCase Cases[] = {
      {"arguments line up after the opening parenthesis",
       "{ColumnLimit: 30}",
       "f(aaaaaaaaaa, bbbbbbbbbb, cccccccccc);\n",
       "f(aaaaaaaaaa, bbbbbbbbbb,\n"
       "  cccccccccc);\n"},
      {"arguments that do not fit together go one per line when aligned",
       "{ColumnLimit: 30}",
       "someFunction(aaaaaaaaaa, bbbbbbbbbb, cccccccccc);\n",
       "someFunction(aaaaaaaaaa,\n"
       "             bbbbbbbbbb,\n"
       "             cccccccccc);\n"},
      {"without alignment, arguments continue four columns in",
       "{ColumnLimit: 30, AlignAfterOpenBracket: DontAlign}",
       "f(aaaaaaaaaa, bbbbbbbbbb, cccccccccc);\n",
       "f(aaaaaaaaaa, bbbbbbbbbb,\n"
       "    cccccccccc);\n"},
      {"always breaking after the parenthesis of a call that starts far right",
       "{ColumnLimit: 30, AlignAfterOpenBracket: AlwaysBreak}",
       "someFunction(aaaaaaaaaa, bbbbbbbbbb, cccccccccc);\n",
       "someFunction(\n"
       "    aaaaaaaaaa, bbbbbbbbbb,\n"
       "    cccccccccc);\n"},
      {"call arguments one per line without bin-packing",
       "{ColumnLimit: 30, BinPackArguments: false}",
       "void g() {\n"
       "  f(aaaaaaaaaa, bbbbbbbbbb, cccccccccc);\n"
       "}\n",
       "void g() {\n"
       "  f(aaaaaaaaaa,\n"
       "    bbbbbbbbbb,\n"
       "    cccccccccc);\n"
       "}\n"},
      {"stream operators line up with the first one",
       "{ColumnLimit: 30}",
       "cout << aaaaaaaaaa << bbbbbbbbbbbb << cccccccccc;\n",
       "cout << aaaaaaaaaa\n"
       "     << bbbbbbbbbbbb\n"
       "     << cccccccccc;\n"},
      {"conditional branches line up with the question mark",
       "{ColumnLimit: 30}",
       "int x = cond ? aaaaaaaaaaaaaaa : bbbbbbbbbbbbbbbbb;\n",
       "int x =\n"
       "    cond ? aaaaaaaaaaaaaaa\n"
       "         : bbbbbbbbbbbbbbbbb;\n"},
      {"operators of a conditional ending the lines",
       "{ColumnLimit: 30, BreakBeforeTernaryOperators: false}",
       "int x = cond ? aaaaaaaaaaaaaaa : bbbbbbbbbbbbbbbbb;\n",
       "int x = cond ?\n"
       "            aaaaaaaaaaaaaaa :\n"
       "            bbbbbbbbbbbbbbbbb;\n"},
      {"constructor initializers broken before their commas",
       "{ColumnLimit: 30, BreakConstructorInitializers: BeforeComma}",
       "A::A() : aaaaaaaaaa(1), bbbbbbbbbb(2), cccccccccc(3) {}\n",
       "A::A()\n"
       "    : aaaaaaaaaa(1)\n"
       "    , bbbbbbbbbb(2)\n"
       "    , cccccccccc(3) {}\n"},
      {"constructor initializers broken after the colon",
       "{ColumnLimit: 30, BreakConstructorInitializers: AfterColon}",
       "A::A() : aaaaaaaaaa(1), bbbbbbbbbb(2), cccccccccc(3) {}\n",
       "A::A() :\n"
       "    aaaaaaaaaa(1),\n"
       "    bbbbbbbbbb(2),\n"
       "    cccccccccc(3) {}\n"},
      {"constructor initializers one per line",
       "{ColumnLimit: 40, ConstructorInitializerAllOnOneLineOrOnePerLine: "
       "true, AllowAllConstructorInitializersOnNextLine: false}",
       "A::A() : aaaaaaaaaa(1), bbbbbbbbbb(2), cccccccccc(3) {}\n",
       "A::A()\n"
       "    : aaaaaaaaaa(1),\n"
       "      bbbbbbbbbb(2),\n"
       "      cccccccccc(3) {}\n"},
      {"empty lines kept before a broken token, up to the limit",
       "{ColumnLimit: 0, MaxEmptyLinesToKeep: 1}",
       "f(a,\n"
       "\n"
       "\n"
       "\n"
       "  b);\n",
       "f(a,\n"
       "\n"
       "  b);\n"},
      {"a long braced list laid out in columns",
       "{ColumnLimit: 40}",
       "int a[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, "
       "18, 19, 20};\n",
       "int a[] = {1,  2,  3,  4,  5,  6,  7,\n"
       "           8,  9,  10, 11, 12, 13, 14,\n"
       "           15, 16, 17, 18, 19, 20};\n"},
      {"a call chain breaks before every member access",
       "{ColumnLimit: 40}",
       "auto r = "
       "object.firstCall(aaaa).secondCall(bbbb).thirdCall(cccc).fourth();\n",
       "auto r = object.firstCall(aaaa)\n"
       "             .secondCall(bbbb)\n"
       "             .thirdCall(cccc)\n"
       "             .fourth();\n"},
      {"binary operators start the continuation lines",
       "{ColumnLimit: 30, BreakBeforeBinaryOperators: NonAssignment}",
       "bool b = aaaaaaaaaaaa && bbbbbbbbbbbbbb && cccccccccccccc;\n",
       "bool b = aaaaaaaaaaaa\n"
       "         && bbbbbbbbbbbbbb\n"
       "         && cccccccccccccc;\n"},
      {"tabs for indentation, spaces for alignment",
       "{ColumnLimit: 30, UseTab: ForIndentation, TabWidth: 4, IndentWidth: 4}",
       "void f() {\n"
       "  if (x) {\n"
       "    g(aaaaaaaaaaaaaa, bbbbbbbbbbbbbbbbb);\n"
       "  }\n"
       "}\n",
       "void f() {\n"
       "\tif (x) {\n"
       "\t\tg(aaaaaaaaaaaaaa,\n"
       "\t\t  bbbbbbbbbbbbbbbbb);\n"
       "\t}\n"
       "}\n"},
      {"parameters that cannot line up break after the parenthesis",
       "{ColumnLimit: 30}",
       "int f(int aaaaaaaaaaaaaaa, int bbbbbbbbbbbbbbbbbbb);\n",
       "int f(\n"
       "    int aaaaaaaaaaaaaaa,\n"
       "    int bbbbbbbbbbbbbbbbbbb);\n"},
      {"later declarators line up with the first variable",
       "{ColumnLimit: 30}",
       "int aaaaaaaaa = 1, bbbbbbbbbbbbbbb = 2, ccccccccccc = 3;\n",
       "int aaaaaaaaa = 1,\n"
       "    bbbbbbbbbbbbbbb = 2,\n"
       "    ccccccccccc = 3;\n"},
  };
  // Each row runs the same four checks: the configuration parses, the layout matches, formatting
  // the result again leaves it alone, and no character but blanks was added, lost or moved.
  for (const LayoutCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The configuration is read into a new C++ style for each row, so settings of one row do not
    // reach the next.
    FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Cpp);
    // A true result means the configuration was not accepted. The assertion then ends the test at
    // once, since the layouts of a half-read style would say nothing.
    ASSERT_FALSE(parseConfiguration(C.Style, &Style));
    std::string Output = format(C.Input, Style);
    EXPECT_EQ(C.Expected, Output);
    // The expected text is fed back, not the output, so this check still tells something of its
    // own when the one before it fails.
    EXPECT_EQ(C.Expected, format(C.Expected, Style)) << "not idempotent";
    // Comparing input with output catches a replacement that touches more than whitespace, even if
    // the expected text of a new row has the same mistake in it.
    EXPECT_EQ(withoutBlanks(C.Input), withoutBlanks(Output));
  }
}

// Like LayoutCase, but the row picks the language whose base style is used. There is no
// configuration text, as all rows share one column limit.
struct LanguageCase {
  const char *Name;
  FormatStyle::LanguageKind Language;
  const char *Input;
  const char *Expected;
};

TEST(ContinuationIndenterLayoutTest, PlacesTokensOfOtherLanguages) {
  using LK = FormatStyle::LanguageKind;
  // The colons of the Objective-C call line up at column 23: two of indentation, six for "[self "
  // and fifteen for "doSomethingWith". "andAnother" has ten characters and so starts at column 13,
  // "last" has four and starts at 19.
  const LanguageCase Cases[] = {
      {"selector parts line up at their colons", LK::ObjC,
       "- (void)f {\n"
       "  [self doSomethingWith:aaaaaaaa andAnother:bbbbbbbbbbbbbb last:cc];\n"
       "}\n",
       "- (void)f {\n"
       "  [self doSomethingWith:aaaaaaaa\n"
       "             andAnother:bbbbbbbbbbbbbb\n"
       "                   last:cc];\n"
       "}\n"},
      {"extends and implements continue the class head", LK::Java,
       "class Aaaaaaaaaaaaaaa extends Bbbbbbbbbbbbbbbbbbbbb implements "
       "Ccccccccccccccccc {}\n",
       "class Aaaaaaaaaaaaaaa\n"
       "    extends Bbbbbbbbbbbbbbbbbbbbb\n"
       "    implements Ccccccccccccccccc {}\n"},
  };
  for (const LanguageCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    FormatStyle Style = getOXILStyle(C.Language);
    // Set directly on the style, after the language's base style is fetched, which would otherwise
    // bring its own limit.
    Style.ColumnLimit = 40;
    std::string Output = format(C.Input, Style);
    EXPECT_EQ(C.Expected, Output);
    // Formatting the expected text again shows that the rule reaches the same breaks from input
    // that is already broken there.
    EXPECT_EQ(C.Expected, format(C.Expected, Style)) << "not idempotent";
    EXPECT_EQ(withoutBlanks(C.Input), withoutBlanks(Output));
  }
}

} // namespace
