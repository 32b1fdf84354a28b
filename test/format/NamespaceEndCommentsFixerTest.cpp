//===- NamespaceEndCommentsFixerTest.cpp - Namespace end comments ---------===//
//
// The pass runs alone here, so its own edits show without the layout that
// the formatting pass adds later (which spaces the comment).
//
//===----------------------------------------------------------------------===//

#include "test/format/PassTestSupport.h"
#include "test/testsupport/TextMatchers.h"

#include "format/FormatStyle.h"
#include "format/NamespaceEndCommentsFixer.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorl;
using namespace quorl::format;
using passtest::runPass;

namespace {

// Runs the end comment pass over small texts and compares the whole result, so an unwanted edit
// shows as well as a missing one. The tests start from this style, with fixing switched on and
// TESTSUITE known as a namespace macro, and change a copy where they need another setting. Most go
// through fixed(), which covers the whole text; the test of ranges calls runPass itself. Tables of
// cases hold the input beside the text expected from it.
FormatStyle namespaceStyle() {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Cpp);
  Style.FixNamespaceComments = true;
  Style.NamespaceMacros = {"TESTSUITE"};
  return Style;
}

// The default style is built anew for each call, so a test that changes its own copy does not
// affect the others. If the edits do not apply, runPass returns a marker text instead of code,
// which the exact comparisons then report.
std::string fixed(const std::string &Code,
                  const FormatStyle &Style = namespaceStyle()) {
  return runPass<NamespaceEndCommentsFixer>(Code, Style);
}

// Name only labels a failure. A row whose Input and Expected are equal checks that the pass makes
// no edit.
struct NamespaceCase {
  const char *Name;
  const char *Input;
  const char *Expected;
};

// Three lines, because a namespace with a single line of body counts as short and gets no comment,
// which would leave nothing to check.
const char Body[] = "int x;\nint y;\nint z;\n";

TEST(NamespaceEndCommentsFixerTest, AddsAndRepairsEndComments) {
  // An added comment follows the brace, or its semicolon, with no space, while a repaired one
  // keeps the two spaces that stood before it. One line of body gives no comment and two lines do.
  // A leading inline and attributes are left out of the comment, but an inline within a nested
  // name stays: "a::inline b" is repeated as written.
  const NamespaceCase Cases[] = {
      {"long namespace", "namespace a {\nint x;\nint y;\nint z;\n}\n",
       "namespace a {\nint x;\nint y;\nint z;\n}// namespace a\n"},
      {"two lines of body", "namespace a {\nint x;\nint y;\n}\n",
       "namespace a {\nint x;\nint y;\n}// namespace a\n"},
      {"one line of body is short", "namespace a {\nint x;\n}\n",
       "namespace a {\nint x;\n}\n"},
      {"anonymous", "namespace {\nint x;\nint y;\nint z;\n}\n",
       "namespace {\nint x;\nint y;\nint z;\n}// namespace\n"},
      {"nested name and inline", "namespace a::inline b {\nint x;\nint y;\n}\n",
       "namespace a::inline b {\nint x;\nint y;\n}// namespace a::inline b\n"},
      {"inline namespace", "inline namespace a {\nint x;\nint y;\n}\n",
       "inline namespace a {\nint x;\nint y;\n}// namespace a\n"},
      {"attributes left out", "namespace [[deprecated]] a {\nint x;\nint y;\n}\n",
       "namespace [[deprecated]] a {\nint x;\nint y;\n}// namespace a\n"},
      {"after the semicolon", "namespace a {\nint x;\nint y;\n};\n",
       "namespace a {\nint x;\nint y;\n};// namespace a\n"},
      {"wrong name repaired", "namespace b {\nint x;\nint y;\n}  // namespace a\n",
       "namespace b {\nint x;\nint y;\n}  // namespace b\n"},
      {"code after the brace moves down",
       "namespace a {\nint x;\nint y;\n} int w;\n",
       "namespace a {\nint x;\nint y;\n}// namespace a\n int w;\n"},
      {"macro", "TESTSUITE(foo) {\nint x;\nint y;\n}\n",
       "TESTSUITE(foo) {\nint x;\nint y;\n}// TESTSUITE(foo)\n"},
      {"macro comment with another macro repaired",
       "TESTSUITE(foo) {\nint x;\nint y;\n}  // OTHER(foo)\n",
       "TESTSUITE(foo) {\nint x;\nint y;\n}  // TESTSUITE(foo)\n"},
      {"brace inside a directive left alone",
       "#define NS \\\n  namespace a { \\\n  int x; \\\n  int y; \\\n  int z; \\\n"
       "  }\nint q;\n",
       "#define NS \\\n  namespace a { \\\n  int x; \\\n  int y; \\\n  int z; \\\n"
       "  }\nint q;\n"},
      {"nested namespaces each get one",
       "namespace a {\nnamespace b {\nint x;\nint y;\n}\nint z;\n}\n",
       "namespace a {\nnamespace b {\nint x;\nint y;\n}// namespace b\nint z;\n"
       "}// namespace a\n"},
  };
  for (const NamespaceCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_TEXT_EQ(Case.Expected, fixed(Case.Input));
  }
}

// Without namespace macros, a closing line's block is looked at only when
// its opening line starts with what can begin a namespace: each shape of
// opening line is found as with the macros set.
TEST(NamespaceEndCommentsFixerTest, OpeningLinesWithoutNamespaceMacros) {
  FormatStyle Style = namespaceStyle();
  // With the list empty, TESTSUITE is an ordinary name, so the last row, which would get a comment
  // under the base style, must stay unchanged.
  Style.NamespaceMacros.clear();
  const NamespaceCase Cases[] = {
      {"plain", "namespace a {\nint x;\nint y;\n}\n",
       "namespace a {\nint x;\nint y;\n}// namespace a\n"},
      {"inline", "inline namespace a {\nint x;\nint y;\n}\n",
       "inline namespace a {\nint x;\nint y;\n}// namespace a\n"},
      {"export", "export namespace a {\nint x;\nint y;\n}\n",
       "export namespace a {\nint x;\nint y;\n}// namespace a\n"},
      {"comment first", "/* c */ namespace a {\nint x;\nint y;\n}\n",
       "/* c */ namespace a {\nint x;\nint y;\n}// namespace a\n"},
      {"brace on a line of its own", "namespace a\n{\nint x;\nint y;\n}\n",
       "namespace a\n{\nint x;\nint y;\n}// namespace a\n"},
      {"a record is no namespace", "struct a {\nint x;\nint y;\n};\n",
       "struct a {\nint x;\nint y;\n};\n"},
      {"a function is none", "void f()\n{\nint x;\nint y;\n}\n",
       "void f()\n{\nint x;\nint y;\n}\n"},
      {"nor a macro not listed", "TESTSUITE(a) {\nint x;\nint y;\n}\n",
       "TESTSUITE(a) {\nint x;\nint y;\n}\n"},
  };
  // With the namespace's "{" wrapped, the parser gives it a line of its
  // own, and the line before holds the namespace.
  for (bool Wrapped : {false, true}) {
    // Both settings share one set of expected texts: the option changes how the parser splits the
    // lines, but without the layout pass no brace moves in the text.
    Style.BraceWrapping.AfterNamespace = Wrapped;
    for (const NamespaceCase &Case : Cases) {
      SCOPED_TRACE(std::string(Case.Name) + (Wrapped ? ", wrapped" : ""));
      EXPECT_TEXT_EQ(Case.Expected, fixed(Case.Input, Style));
    }
  }
}

TEST(NamespaceEndCommentsFixerTest, WhichCommentsAreValid) {
  struct ValidityCase {
    const char *Opening; // before " {"
    const char *Comment;
    // True when the pass must keep the comment as it is, false when it must change the text; what
    // it writes instead is not compared here.
    bool Valid;
  } Cases[] = {
      {"namespace b", "// namespace b", true},
      {"namespace b", "// end of namespace b.", true},
      {"namespace b", "/* NAMESPACE b */", true},
      {"namespace b", "// End namespace b", true},
      {"namespace b", "// namespace B", false}, // the name keeps its case
      {"namespace b", "// namespace", false},
      {"namespace b", "// anonymous namespace b", false},
      {"namespace b", "// namespace bb", false},
      {"namespace b", "// b", false},
      {"namespace", "// namespace", true},
      {"namespace", "// anonymous namespace", true},
      {"namespace", "// unnamed namespace", true},
      {"namespace", "// namespace b", false},
      {"TESTSUITE(b)", "// TESTSUITE(b)", true},
      {"TESTSUITE(b)", "// end of TESTSUITE(b).", true},
      {"TESTSUITE(b)", "// testsuite(b)", false}, // the macro keeps its case
      {"TESTSUITE(b)", "// TESTSUITE(c)", false},
      {"TESTSUITE(b)", "// namespace b", false},
  };
  for (const ValidityCase &Case : Cases) {
    SCOPED_TRACE(std::string(Case.Opening) + " / " + Case.Comment);
    // The first row gives "namespace b {", the three body lines and "}  // namespace b". The input
    // already has its comment, so the expected text for a valid row is the input itself.
    std::string Code = std::string(Case.Opening) + " {\n" + Body + "}  " +
                       Case.Comment + "\n";
    std::string Result = fixed(Code);
    if (Case.Valid)
      EXPECT_TEXT_EQ(Code, Result);
    else
      EXPECT_NE(Code, Result);
  }
}

TEST(NamespaceEndCommentsFixerTest, CompactNamespacesShareOneComment) {
  FormatStyle Style = namespaceStyle();
  // The three closing braces stand on adjacent lines, so only the outermost gets a comment, with
  // the joined name a::b::c. The old "// namespace b" on the middle brace is removed, but the two
  // spaces before it stay, hence the "}  " in the expected text.
  Style.CompactNamespaces = true;
  EXPECT_TEXT_EQ(
      "namespace a {\nnamespace b {\nnamespace c {\nint x;\nint y;\n}\n}  \n}"
      "// namespace a::b::c\n",
      fixed("namespace a {\nnamespace b {\nnamespace c {\nint x;\nint y;\n}\n"
            "}  // namespace b\n}\n",
            Style));
  // Without compacting, each brace gets its own.
  EXPECT_TEXT_EQ(
      "namespace a {\nnamespace b {\nint x;\nint y;\n}// namespace b\n}"
      "// namespace a\n",
      fixed("namespace a {\nnamespace b {\nint x;\nint y;\n}\n}\n"));
}

TEST(NamespaceEndCommentsFixerTest, LinesOutsideTheRangesAreLeftAlone) {
  std::string Code = "namespace a {\nint x;\nint y;\nint z;\n}\n";
  // The range covers a line of the body only.
  EXPECT_TEXT_EQ(Code, runPass<NamespaceEndCommentsFixer>(
                           Code, namespaceStyle(), {tooling::Range(22, 3)}));
  // The range covers the closing brace.
  EXPECT_TEXT_EQ("namespace a {\nint x;\nint y;\nint z;\n}// namespace a\n",
                 runPass<NamespaceEndCommentsFixer>(Code, namespaceStyle(),
                                                    {tooling::Range(35, 1)}));
}

TEST(NamespaceEndCommentsFixerTest, EachBraceIsHandledOnceAcrossRuns) {
  // The conditional gives two runs of lines that share the closing brace.
  std::string Code = "namespace a {\n#if X\nint x;\n#else\nint y;\n#endif\n"
                     "int z;\n}\n";
  // The brace is met once with the #if branch and once with the #else branch, yet the expected
  // text has a single comment after it.
  EXPECT_TEXT_EQ("namespace a {\n#if X\nint x;\n#else\nint y;\n#endif\n"
                 "int z;\n}// namespace a\n",
                 fixed(Code));
}

} // namespace
