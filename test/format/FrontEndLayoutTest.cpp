//===- FrontEndLayoutTest.cpp - Layout data through the whole front end --===//
//
// Texts run through the format token lexer, the unwrapped-line parser and
// the annotator, then the spacing and break rules, as the formatting pass
// does: block kinds, child lines and declaration flags come from the
// parser here.
//
//===----------------------------------------------------------------------===//

#include "AnnotatorTestSupport.h"

#include "format/Format.h"
#include "tooling/ApplyReplacements.h"

#include "gtest/gtest.h"

#include <string>
#include <vector>

using namespace quorl;
using namespace quorl::format;
using quorl::format::test::layoutOf;
using quorl::format::test::LineLayout;
using LK = FormatStyle::LanguageKind;

namespace {

/// The first line of Code whose first token is First.
const LineLayout *findLine(const std::vector<LineLayout> &Lines,
                           const std::string &First) {
  for (const LineLayout &Line : Lines)
    if (!Line.Tokens.empty() && Line.Tokens[0].Text == First)
      return &Line;
  return nullptr;
}

/// The token of Line with text Text (the Nth such one).
const test::TokenLayout *findToken(const LineLayout &Line,
                                   const std::string &Text, unsigned N = 0) {
  for (const test::TokenLayout &Tok : Line.Tokens)
    if (Tok.Text == Text && N-- == 0)
      return &Tok;
  return nullptr;
}

// A braced list with a trailing comma stays broken; without the comma it may
// stay on one line.
TEST(FrontEndLayoutTest, TrailingCommaKeepsABracedListBroken) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  std::vector<LineLayout> Lines = layoutOf("int x[] = {1, 2, 3,};\n", Style);
  ASSERT_EQ(Lines.size(), 1u);
  EXPECT_EQ(Lines[0].breaks(), "int |x|[] = |{||1, |2, |3, ||};");

  Lines = layoutOf("int x[] = {1, 2, 3};\n", Style);
  ASSERT_EQ(Lines.size(), 1u);
  EXPECT_EQ(Lines[0].breaks(), "int |x|[] = |{|1, |2, |3};");
}

// A call whose first argument is no lambda breaks before that argument when
// a lambda is followed by a further argument.
TEST(FrontEndLayoutTest, LambdaFollowedByAnArgument) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  struct {
    const char *Code;
    bool MustBreak;
  } Cases[] = {
      {"f(a, [] { g(); }, b);\n", true},
      {"f(a, [] { g(); });\n", false},
      {"f(a, [] { g(); }, [] { h(); });\n", true},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Code);
    std::vector<LineLayout> Lines = layoutOf(C.Code, Style);
    const LineLayout *Line = findLine(Lines, "f");
    ASSERT_NE(Line, nullptr);
    ASSERT_GE(Line->Tokens.size(), 3u);
    EXPECT_EQ(Line->Tokens[2].MustBreakBefore, C.MustBreak);
  }
}

TEST(FrontEndLayoutTest, ReturnTypeBreaksForDefinitionsOnly) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  Style.AlwaysBreakAfterReturnType =
      FormatStyle::ReturnTypeBreakingStyle::AllDefinitions;
  std::vector<LineLayout> Lines =
      layoutOf("int f(int a) { return a; }\nint g(int a);\n", Style);
  const LineLayout *Definition = findLine(Lines, "int");
  ASSERT_NE(Definition, nullptr);
  const test::TokenLayout *F = findToken(*Definition, "f");
  ASSERT_NE(F, nullptr);
  EXPECT_EQ(F->Type, TokenType::FunctionDeclarationName);
  EXPECT_TRUE(F->MustBreakBefore);

  const LineLayout *Declaration = nullptr;
  for (const LineLayout &Line : Lines)
    if (findToken(Line, "g"))
      Declaration = &Line;
  ASSERT_NE(Declaration, nullptr);
  const test::TokenLayout *G = findToken(*Declaration, "g");
  EXPECT_EQ(G->Type, TokenType::FunctionDeclarationName);
  EXPECT_FALSE(G->MustBreakBefore);
}

TEST(FrontEndLayoutTest, SpacesOfCommonLines) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  struct {
    const char *Code;
    const char *Spaced;
  } Cases[] = {
      {"x=- -a;\n", "x = - -a;"},
      {"int*p=&x;\n", "int *p = &x;"},
      {"std::vector<std::vector<int>> v;\n", "std::vector<std::vector<int>> v;"},
      {"a=b?c:d;\n", "a = b ? c : d;"},
      {"f(a,b);\n", "f(a, b);"},
      {"y=(int)x;\n", "y = (int)x;"},
      {"T t{1,2};\n", "T t{1, 2};"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Code);
    std::vector<LineLayout> Lines = layoutOf(C.Code, Style);
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Lines[0].joined(), C.Spaced);
  }
}

// An empty line in the input forces a break before the next token whenever
// empty lines are kept.
TEST(FrontEndLayoutTest, EmptyLineForcesABreak) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  std::vector<LineLayout> Lines = layoutOf("f(a,\n\nb);\n", Style);
  ASSERT_EQ(Lines.size(), 1u);
  EXPECT_EQ(Lines[0].breaks(), "f(|a, ||b);");

  Style.MaxEmptyLinesToKeep = 0;
  Lines = layoutOf("f(a,\n\nb);\n", Style);
  ASSERT_EQ(Lines.size(), 1u);
  EXPECT_EQ(Lines[0].breaks(), "f(|a, |b);");
}

} // namespace

namespace {

struct SpacedCase {
  const char *Code;
  LK Language;
  void (*Adjust)(FormatStyle &);
  std::vector<std::string> Lines; // each line joined with its spaces
};

void runSpaced(const SpacedCase *Begin, const SpacedCase *End) {
  for (const SpacedCase *C = Begin; C != End; ++C) {
    SCOPED_TRACE(C->Code);
    FormatStyle Style = getOXILStyle(C->Language);
    C->Adjust(Style);
    std::vector<std::string> Got;
    for (const LineLayout &Line : layoutOf(C->Code, Style)) {
      Got.push_back(Line.joined());
      for (const LineLayout &Child : Line.Children)
        Got.push_back("  " + Child.joined());
    }
    EXPECT_EQ(Got, C->Lines);
  }
}

TEST(FrontEndLayoutTest, SpacesFollowTheStyle) {
  using SBPO = FormatStyle::SpaceBeforeParensOptions;
  const SpacedCase Cases[] = {
      {"void g() {\nf(a);\nh();\nif (a) b();\n}\n", LK::Cpp,
       [](FormatStyle &S) { S.SpaceBeforeParens = SBPO::NonEmptyParentheses; },
       {"void g() {", "f (a);", "h();", "if (a)", "b();", "}"}},
      {"void g() {\nf(a);\nif (a) b();\n}\n", LK::Cpp,
       [](FormatStyle &S) { S.SpaceBeforeParens = SBPO::Never; },
       {"void g() {", "f(a);", "if(a)", "b();", "}"}},
      // An empty braced list has no inner space; braces around child lines
      // do.
      {"x = {};\nauto l = [] { g(); };\n", LK::Cpp, [](FormatStyle &) {},
       {"x = {};", "auto l = [] { };", "  g();"}},
      {"let x: A|B;\n", LK::JavaScript, [](FormatStyle &) {},
       {"let x: A|B;"}},
      // A field option list is a container literal.
      {"optional int32 a = 1 [default = 2];\n", LK::Proto,
       [](FormatStyle &) {}, {"optional int32 a = 1 [ default = 2 ];"}},
      {"optional int32 a = 1 [default = 2];\n", LK::Proto,
       [](FormatStyle &S) { S.SpacesInContainerLiterals = false; },
       {"optional int32 a = 1 [default = 2];"}},
  };
  runSpaced(std::begin(Cases), std::end(Cases));
}

TEST(FrontEndLayoutTest, TopLevelReturnTypesBreakOnlyAtLevelZero) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  Style.AlwaysBreakAfterReturnType =
      FormatStyle::ReturnTypeBreakingStyle::TopLevel;
  std::vector<LineLayout> Lines =
      layoutOf("class A {\n  int f();\n};\nint g();\n", Style);
  const test::TokenLayout *F = nullptr, *G = nullptr;
  for (const LineLayout &Line : Lines) {
    if (!F)
      F = findToken(Line, "f");
    if (!G)
      G = findToken(Line, "g");
  }
  ASSERT_NE(F, nullptr);
  ASSERT_NE(G, nullptr);
  EXPECT_EQ(F->Type, TokenType::FunctionDeclarationName);
  EXPECT_FALSE(F->MustBreakBefore) << "a member, at level 1";
  EXPECT_TRUE(G->MustBreakBefore);
}

} // namespace

namespace {

std::string formatted(const std::string &Code, const FormatStyle &Style) {
  tooling::Range Whole(0, Code.size());
  oxil::Expected<std::string> Out = tooling::applyAllReplacements(
      Code, reformat(Style, Code, {Whole}, "test.cpp"));
  if (!Out) {
    oxil::consumeError(Out.takeError());
    return "<replacements failed>";
  }
  return *Out;
}

// Formatted, unary operators that would merge keep their space, and
// formatting again changes nothing.
TEST(FrontEndLayoutTest, UnaryChainsSurviveFormatting) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  const std::string Input = "x=- -a;\ny=+ +a;\nz=- --a;\nw=+ ++a;\n"
                            "p=& &x;\nq=a- -1;\nr=--a;\ns=-!a;\n";
  const std::string Expected = "x = - -a;\ny = + +a;\nz = - --a;\n"
                               "w = + ++a;\np = & &x;\nq = a - -1;\n"
                               "r = --a;\ns = -!a;\n";
  EXPECT_EQ(formatted(Input, Style), Expected);
  EXPECT_EQ(formatted(Expected, Style), Expected);
}

} // namespace
