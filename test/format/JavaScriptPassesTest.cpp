//===- JavaScriptPassesTest.cpp - JavaScript requoting and import sorting -===//

#include "test/format/PassTestSupport.h"
#include "test/testsupport/TextMatchers.h"

#include "format/FormatStyle.h"
#include "format/JavaScriptRequoter.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorl;
using namespace quorl::format;
using passtest::runPass;
using passtest::sorted;
using QuoteStyle = FormatStyle::JavaScriptQuoteStyle;

namespace {

// Quotes default to Leave, so the import tests can use this style without asking for any
// requoting.
FormatStyle jsStyle(QuoteStyle Quotes = QuoteStyle::Leave) {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::JavaScript);
  Style.JavaScriptQuotes = Quotes;
  Style.SortIncludes = true;
  return Style;
}

// Runs the requoting pass alone, so an expected text differs from its input in quotes and escapes
// only.
std::string requoted(const std::string &Code, QuoteStyle Quotes) {
  return runPass<JavaScriptRequoter>(Code, jsStyle(Quotes),
                                     passtest::wholeText(Code), "x.js");
}

// A quote of the new kind inside the string gains a backslash and one of the old kind loses it:
// "it's" becomes 'it\'s', and 'it\'s' becomes "it's". Backslashes are read in pairs. In "\\'" the
// two form an escaped backslash, so the apostrophe is still bare and needs its own, giving '\\\''.
// Strings already in the wanted style and template literals stay as they are.
TEST(JavaScriptPassesTest, Requotes) {
  struct RequoteCase {
    QuoteStyle Quotes;
    const char *Input;
    const char *Expected;
  } Cases[] = {
      {QuoteStyle::Single, "a = \"it's\";", "a = 'it\\'s';"},
      {QuoteStyle::Single, "a = \"say \\\"hi\\\"\";", "a = 'say \"hi\"';"},
      {QuoteStyle::Single, "a = 'x\"y';", "a = 'x\"y';"},
      {QuoteStyle::Single, "a = `x\"y`;", "a = `x\"y`;"},
      {QuoteStyle::Single, "a = \"x\\\\\";", "a = 'x\\\\';"},
      {QuoteStyle::Single, "a = \"\\\\'\";", "a = '\\\\\\'';"},
      {QuoteStyle::Single, "a = \"\\n\";", "a = '\\n';"},
      {QuoteStyle::Double, "a = 'say \"hi\"';", "a = \"say \\\"hi\\\"\";"},
      {QuoteStyle::Double, "a = 'it\\'s';", "a = \"it's\";"},
      {QuoteStyle::Double, "a = \"x'y\";", "a = \"x'y\";"},
      {QuoteStyle::Double, "a = `x'y`;", "a = `x'y`;"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Input);
    EXPECT_TEXT_EQ(Case.Expected, requoted(Case.Input, Case.Quotes));
  }
}

TEST(JavaScriptPassesTest, RequotesOnlyAffectedLines) {
  std::string Code = "a = \"x\";\nb = \"y\";\n";
  // The first statement takes 9 characters with its line feed, so offset 10 is on the second line
  // and only "y" changes.
  EXPECT_TEXT_EQ("a = \"x\";\nb = 'y';\n",
                 runPass<JavaScriptRequoter>(Code, jsStyle(QuoteStyle::Single),
                                             {tooling::Range(10, 1)}, "x.js"));
  // A child line counts by its own flag, whatever its parent's.
  std::string Nested = "f(function() {\n  a = \"x\";\n});\n";
  // The outer line takes 15 characters with its line feed, so offset 20 is inside the function
  // body, on the child line that holds the string.
  EXPECT_TEXT_EQ("f(function() {\n  a = 'x';\n});\n",
                 runPass<JavaScriptRequoter>(Nested, jsStyle(QuoteStyle::Single),
                                             {tooling::Range(20, 1)}, "x.js"));
}

// Runs the complete reformat and applies the replacements to the same code they were computed
// from, since their offsets fit only that text.
std::string formatWholeJS(const std::string &Code, const FormatStyle &Style) {
  return passtest::applied(
      Code, reformat(Style, Code, passtest::wholeText(Code), "x.js"));
}

// Shows that reformat itself requotes, without the pass being run by hand, and that an off comment
// holds it back: b keeps its double quotes while a changes.
TEST(JavaScriptPassesTest, ReformatRequotesUnlessLeave) {
  std::string Code = "a = \"x\";\n// quorl-format off\nb = \"y\";\n";
  EXPECT_TEXT_EQ("a = 'x';\n// quorl-format off\nb = \"y\";\n",
                 formatWholeJS(Code, jsStyle(QuoteStyle::Single)));
  EXPECT_TEXT_EQ(Code, formatWholeJS(Code, jsStyle(QuoteStyle::Leave)));
}

//===----------------------------------------------------------------------===//
// Import sorting

std::string sortedImports(const std::string &Code) {
  return sorted(Code, jsStyle(), "x.js");
}

// At the end of the text the end of file is the first line that is no
// import, so a sorted run gains a line break there, as before code; the
// formatting pass removes it.
TEST(JavaScriptPassesTest, SortsImports) {
  // In the padded row, two imports of 20 characters with three line feeds between them span 43
  // characters. The sorted pair needs 41, so two blanks fill the rest. In the brace rows each name
  // moves with the blank before it, so {b, A} becomes { A,b}. Paths that differ only in letter
  // case compare equal and keep their order, and an import already in order gains no extra line
  // break.
  struct ImportCase {
    const char *Name;
    const char *Input;
    const char *Expected;
  } Cases[] = {
      {"by category then path",
       "import {x} from 'b';\nimport {y} from 'a';\nimport {z} from '../c';\n"
       "import {w} from './d';\n",
       "import {y} from 'a';\nimport {x} from 'b';\n\nimport {z} from '../c';\n\n"
       "import {w} from './d';\n\n"},
      {"letter case alone keeps text order",
       "import {z} from 'b';\nimport {x} from 'a';\nimport {y} from 'A';\n",
       "import {x} from 'a';\nimport {y} from 'A';\nimport {z} from 'b';\n\n"},
      {"side effects first, in their order",
       "import {x} from 'a';\nimport 'z';\nimport 'y';\n",
       "import 'z';\nimport 'y';\n\nimport {x} from 'a';\n\n"},
      {"exports last, without blank lines",
       "export {b};\nexport {a} from 'x';\nimport {c} from 'y';\n"
       "export * as n from './z';\n",
       "import {c} from 'y';\n\nexport {a} from 'x';\nexport * as n from './z';\n"
       "export {b};\n\n"},
      {"namespace imports first, prefixes descending",
       "import {a} from 'p';\nimport * as a from 'p';\nimport * as z from 'p';\n",
       "import * as z from 'p';\nimport * as a from 'p';\nimport {a} from 'p';\n\n"},
      {"names inside braces", "import {b, A} from 'x';\n",
       "import { A,b} from 'x';\n\n"},
      {"default import with names",
       "import d, {c as e, a} from 'x';\n", "import d, { a,c as e} from 'x';\n\n"},
      {"names already in order", "import {A, b} from 'x';\n",
       "import {A, b} from 'x';\n"},
      {"a comment moves with the import below",
       "// head\nimport {b} from 'b';\n// about a\nimport {a} from 'a';\n",
       "// head\n// about a\nimport {a} from 'a';\nimport {b} from 'b';\n\n"},
      {"padded to the replaced length",
       "import {b} from 'b';\n\n\nimport {a} from 'a';\n",
       "import {a} from 'a';\nimport {b} from 'b';  \n\n"},
      {"a blank line before the code",
       "import {b} from 'b';\nimport {a} from 'a';\nlet x;\n",
       "import {a} from 'a';\nimport {b} from 'b';\n\nlet x;\n"},
      {"the first other line ends the run",
       "import {b} from 'b';\nlet x;\nimport {a} from 'a';\n",
       "import {b} from 'b';\nlet x;\nimport {a} from 'a';\n"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_TEXT_EQ(Case.Expected, sortedImports(Case.Input));
  }
}

TEST(JavaScriptPassesTest, ImportsOutsideTheRangesStay) {
  std::string Code = "import {b} from 'b';\nimport {a} from 'a';\nlet x;\n";
  // Import lines take 21 characters each, so "let x;" starts at 42 and Range(45, 2) misses the
  // run. Range(25, 2) below touches just the second import, yet the run is sorted as a whole.
  EXPECT_TEXT_EQ(Code, sorted(Code, jsStyle(), "x.js", {tooling::Range(45, 2)}));
  EXPECT_TEXT_EQ("import {a} from 'a';\nimport {b} from 'b';\n\nlet x;\n",
                 sorted(Code, jsStyle(), "x.js", {tooling::Range(25, 2)}));
}

TEST(JavaScriptPassesTest, TransportStreamsAreNotSorted) {
  std::string Code = "import {b} from 'b';\nimport {a} from 'a';\n";
  std::string Stream = "G" + Code + std::string(188, ' ');
  // MPEG transport streams start each 188-byte packet with the byte 0x47, which is G. The text is
  // 1 + 42 + 188 = 231 characters long, so offset 188 exists and this overwrites a padding blank,
  // not code.
  Stream[188] = 'G';
  EXPECT_TEXT_EQ(Stream, sorted(Stream, jsStyle(), "x.js"));
}

} // namespace
