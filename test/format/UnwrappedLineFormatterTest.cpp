//===- UnwrappedLineFormatterTest.cpp - Laying out lines ------------------===//
//
// Indentation by level, empty lines before a line's first token, the three
// line formatters and the search's failure, through whole formatting runs.
//
//===----------------------------------------------------------------------===//

#include "test/format/FormatTestSupport.h"

#include "format/AnnotatedLine.h"
#include "format/ContinuationIndenter.h"
#include "format/Format.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnalyzer.h"
#include "format/TokenAnnotator.h"
#include "format/UnwrappedLineFormatter.h"
#include "format/WhitespaceManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace oxil;
using namespace quorl;
using namespace quorl::format;
using formattest::formatWhole;

namespace {

/// The base style with the switches of later passes off, plus Extra.
FormatStyle styleWith(StringRef Extra) {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Cpp);
  std::string Text = "AlignTrailingComments: false\n"
                     "AlignEscapedNewlines: DontAlign\n"
                     "ReflowComments: false\n"
                     "BreakStringLiterals: false\n"
                     "FixNamespaceComments: false\n"
                     "SortUsingDeclarations: false\n" +
                     Extra.str();
  std::error_code EC = parseConfiguration(Text, &Style);
  EXPECT_FALSE(EC) << Text;
  return Style;
}

struct LayoutCase {
  const char *Name;
  const char *Style; // YAML on top of the base style
  const char *Input;
  const char *Expected;
};

const LayoutCase LayoutCases[] = {
    {"empty lines are capped", "", "int a;\n\n\n\nint b;\n",
     "int a;\n\nint b;\n"},
    {"two empty lines kept", "MaxEmptyLinesToKeep: 2",
     "int a;\n\n\n\nint b;\n", "int a;\n\n\nint b;\n"},
    {"no empty line before a function's closing brace",
     "AllowShortFunctionsOnASingleLine: None",
     "void f() {\n  g();\n\n\n}\n", "void f() {\n  g();\n}\n"},
    {"a namespace's closing brace keeps its empty line", "",
     "namespace n {\nint a;\n\n\n}\n", "namespace n {\nint a;\n\n}\n"},
    {"an access specifier gets an empty line, the line after loses it", "",
     "class A {\n  int a;\npublic:\n\n  int b;\n};\n",
     "class A {\n  int a;\n\npublic:\n  int b;\n};\n"},
    {"an access specifier's empty line is not doubled", "",
     "class A {\n  int a;\n\n\npublic:\n  int b;\n};\n",
     "class A {\n  int a;\n\npublic:\n  int b;\n};\n"},
    {"no empty line starts a nested block", "",
     "auto l = [] {\n\n  a();\n  b();\n};\n",
     "auto l = [] {\n  a();\n  b();\n};\n"},
    {"empty lines at the start of a block are kept", "",
     "void f() {\n\n  a();\n  b();\n}\n", "void f() {\n\n  a();\n  b();\n}\n"},
    {"empty lines at the start of a block are dropped",
     "KeepEmptyLinesAtTheStartOfBlocks: false",
     "void f() {\n\n  a();\n  b();\n}\n", "void f() {\n  a();\n  b();\n}\n"},
    {"indentation follows the level", "",
     "void f() {\nif (a) {\nb();\n}\n}\n",
     "void f() {\n  if (a) {\n    b();\n  }\n}\n"},
    {"indent width", "IndentWidth: 4",
     "void f() {\na();\nb();\n}\n", "void f() {\n    a();\n    b();\n}\n"},
    {"a line of exactly the limit stays whole", "ColumnLimit: 20",
     "int aaaaaa = bbbbbb;\n", "int aaaaaa = bbbbbb;\n"},
    {"one column more breaks it", "ColumnLimit: 20",
     "int aaaaaaa = bbbbbb;\n", "int aaaaaaa =\n    bbbbbb;\n"},
    {"no column limit keeps the input's breaks", "ColumnLimit: 0",
     "int   a =\n    b;\nint   c =   d;\n", "int a =\n    b;\nint c = d;\n"},
    {"no column limit never joins lines", "ColumnLimit: 0",
     "f(aaaa,\n  bbbb);\n", "f(aaaa,\n  bbbb);\n"},
    {"the end of the input keeps one line break", "",
     "int a;\n\n\n", "int a;\n"},
    {"the end of the input gets none added", "", "int a;", "int a;"},
    {"the first line keeps at most the usual newlines", "",
     "\n\n\nint a;\n", "\n\nint a;\n"},
    // Breaking after any of the commas costs the same; of equal paths the
    // search takes the one whose last node came first, which breaks late.
    {"of breaks that cost the same the last is taken", "",
     "template <class ResultType,\n"
     "          class Visitor, class FirstIndices, class SecondIndices>\n"
     "struct DispatchTable;\n",
     "template <class ResultType, class Visitor, class FirstIndices,\n"
     "          class SecondIndices>\n"
     "struct DispatchTable;\n"},
    {"directives start in column 0", "",
     "void f() {\n    #if A\n  a();\n  #endif\n}\n",
     "void f() {\n#if A\n  a();\n#endif\n}\n"},
};

TEST(UnwrappedLineFormatterTest, LaysOutLines) {
  for (const LayoutCase &Case : LayoutCases) {
    SCOPED_TRACE(Case.Name);
    FormatStyle Style = styleWith(Case.Style);
    EXPECT_EQ(Case.Expected, formatWhole(Case.Input, Style));
    // Laying out the result again changes nothing.
    EXPECT_EQ(Case.Expected, formatWhole(Case.Expected, Style));
  }
}

std::string formatRange(StringRef Code, unsigned Offset, unsigned Length,
                        const FormatStyle &Style) {
  tooling::Replacements Replaces =
      reformat(Style, Code, std::vector<tooling::Range>{tooling::Range(Offset, Length)});
  Expected<std::string> Result = tooling::applyAllReplacements(Code, Replaces);
  if (!Result) {
    consumeError(Result.takeError());
    return "<replacements do not apply>";
  }
  return *Result;
}

TEST(UnwrappedLineFormatterTest, ReindentsUnaffectedLinesOnlyInsideTheRange) {
  FormatStyle Style = styleWith("");
  // The range covers the first statement; the next one at the same level is
  // re-indented with it.
  std::string Code = "void f() {\n  int   a;\n      int b;\n}\n";
  EXPECT_EQ("void f() {\n  int a;\n  int b;\n}\n",
            formatRange(Code, Code.find("int   a"), 0, Style));
  // A "}" ends the run: the line after it stays where it is.
  FormatStyle NoShortFunctions =
      styleWith("AllowShortFunctionsOnASingleLine: None");
  Code = "void f() {\n  int   a;\n}\n    int b;\n";
  EXPECT_EQ("void f() {\n  int a;\n}\n    int b;\n",
            formatRange(Code, Code.find("int   a"), 0, NoShortFunctions));
  // A line joined to an affected one is laid out with it, and the run goes
  // on after it.
  EXPECT_EQ("void f() { int a; }\nint b;\n",
            formatRange(Code, Code.find("int   a"), 0, Style));
  // Lines outside the range keep their whitespace.
  Code = "int   a;\nint   b;\n";
  EXPECT_EQ("int   a;\nint b;\n",
            formatRange(Code, Code.find("int   b"), 0, Style));
}

/// A formatting pass that makes one token of the first line impossible to
/// place (a break is both required and forbidden before it), then lays the
/// lines out as the formatting pass does.
class UnplaceableTokenPass : public TokenAnalyzer {
public:
  UnplaceableTokenPass(const Environment &Env, const FormatStyle &Style,
                       FormattingAttemptStatus *Status, bool DryRun)
      : TokenAnalyzer(Env, Style), Status(Status), DryRun(DryRun) {}

protected:
  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &Annotator,
          SmallVectorImpl<AnnotatedLine *> &Lines,
          FormatTokenLexer &Tokens) override {
    AffectedRangeMgr.computeAffectedLines(Lines);
    for (AnnotatedLine *Line : Lines)
      Annotator.calculateFormattingInformation(*Line);
    Annotator.setCommentLineLevels(Lines);
    FormatToken *Tok = Lines[1]->First->Next->Next;
    Tok->MustBreakBefore = true;
    Tok->CanBreakBefore = false;
    const SourceManager &SM = Env.getSourceManager();
    WhitespaceManager Whitespaces(SM, Style, false);
    ContinuationIndenter Indenter(Style, Tokens.getKeywords(), SM,
                                  Whitespaces, Encoding, true);
    UnwrappedLineFormatter Formatter(&Indenter, &Whitespaces, Style,
                                     Tokens.getKeywords(), SM, Status);
    unsigned Penalty = Formatter.format(Lines, DryRun);
    return {Whitespaces.generateReplacements(), Penalty};
  }

private:
  FormattingAttemptStatus *Status;
  bool DryRun;
};

TEST(UnwrappedLineFormatterTest, AnUnfinishedSearchLeavesTheLineAndSaysSo) {
  FormatStyle Style = styleWith("ColumnLimit: 20");
  std::string Code = "int a;\nint b = cccccccc + dddddddd + eeeeeeee;\n";
  std::vector<tooling::Range> Ranges{tooling::Range(0, Code.size())};
  {
    Environment Env(Code, "<stdin>", Ranges);
    FormattingAttemptStatus Status;
    std::pair<tooling::Replacements, unsigned> Result =
        UnplaceableTokenPass(Env, Style, &Status, /*DryRun=*/false).process();
    EXPECT_FALSE(Status.Complete);
    EXPECT_EQ(2u, Status.Line);
    EXPECT_EQ(0u, Result.second);
    // The line keeps its whitespace.
    Expected<std::string> Text =
        tooling::applyAllReplacements(Code, Result.first);
    ASSERT_TRUE(static_cast<bool>(Text));
    EXPECT_EQ(Code, *Text);
  }
  {
    // A dry run records nothing, not even the failure.
    Environment Env(Code, "<stdin>", Ranges);
    FormattingAttemptStatus Status;
    UnplaceableTokenPass(Env, Style, &Status, /*DryRun=*/true).process();
    EXPECT_TRUE(Status.Complete);
    EXPECT_EQ(0u, Status.Line);
  }
}

TEST(UnwrappedLineFormatterTest, SearchesALineOfAThousandConditionals) {
  // Every conditional opens a level that stays open to the end of the
  // line, so the search's states hold stacks a thousand levels deep, and
  // the search runs past the point where it stops comparing them.
  std::string Code = "int f(int a) { return ";
  for (unsigned I = 0; I != 1000; ++I)
    Code += "a == " + std::to_string(I) + " ? " + std::to_string(I * 7) + " : ";
  Code += "-1; }\n";
  FormatStyle Style = getGoogleStyle(FormatStyle::LanguageKind::Cpp);

  unsigned long long Before = getSearchNodeCount();
  std::string Once = formatWhole(Code, Style);
  EXPECT_GT(getSearchNodeCount() - Before, 50000u);
  EXPECT_NE(std::string::npos,
            Once.find("  return a == 0\n             ? 0\n"
                      "             : a == 1\n                   ? 7\n"));
  EXPECT_EQ(formattest::significantTokens(Code, Style),
            formattest::significantTokens(Once, Style));
  EXPECT_EQ(Once, formatWhole(Once, Style));
}

TEST(UnwrappedLineFormatterTest, CountsSearchNodes) {
  unsigned long long Before = getSearchNodeCount();
  formatWhole("int a = bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb +\n"
              "        ccccccccccccccccccccccccccccccccccccccccccccccccccc;\n",
              styleWith(""));
  EXPECT_GT(getSearchNodeCount(), Before);
}

} // namespace
