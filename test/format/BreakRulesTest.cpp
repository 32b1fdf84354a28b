//===- BreakRulesTest.cpp - Breaks, penalties and lengths of a line ------===//
//
// The break and penalty rules and the layout data of a line, on lines whose
// roles are given by hand so that each case checks these rules alone.
//
//===----------------------------------------------------------------------===//

#include "AnnotatorTestSupport.h"

#include "format/CommaSeparatedList.h"

#include "gtest/gtest.h"

#include <string>

using namespace quorl;
using namespace quorl::format;
using quorl::format::test::LexedLine;
using LK = FormatStyle::LanguageKind;
using TT = TokenType;

namespace {

/// The line with "|" before each token that may be broken before and "||"
/// before each one that must be, as canBreakBefore and mustBreakBefore say.
std::string breaks(LexedLine &L) {
  std::string Out = L[0].TokenText.str();
  for (size_t I = 1; I < L.size(); ++I) {
    if (L.annotator().mustBreakBefore(L.line(), L[I]))
      Out += " || ";
    else if (L.annotator().canBreakBefore(L.line(), L[I]))
      Out += " | ";
    else
      Out += ' ';
    Out += L[I].TokenText.str();
  }
  return Out;
}

struct BreakCase {
  const char *Code;
  LK Language;
  void (*AdjustStyle)(FormatStyle &);
  void (*Prepare)(LexedLine &);
  const char *Expected;
};

void noStyle(FormatStyle &) {}
void noRoles(LexedLine &) {}

void binaryOps(LexedLine &L) {
  for (size_t I = 0; I < L.size(); ++I)
    if (L[I].getPrecedence() > prec::Comma)
      L[I].Type = TT::BinaryOperator;
}

void runCases(const BreakCase *Begin, const BreakCase *End) {
  for (const BreakCase *C = Begin; C != End; ++C) {
    SCOPED_TRACE(C->Code);
    FormatStyle Style = getOXILStyle(C->Language);
    C->AdjustStyle(Style);
    LexedLine L(C->Code, Style);
    C->Prepare(L);
    EXPECT_EQ(breaks(L), C->Expected);
  }
}

TEST(BreakRulesTest, BinaryOperatorsFollowTheStyle) {
  using BOS = FormatStyle::BinaryOperatorStyle;
  const BreakCase Cases[] = {
      {"x = a + b;", LK::Cpp, noStyle, binaryOps, "x = | a + | b ;"},
      {"x = a + b;", LK::Cpp,
       [](FormatStyle &S) { S.BreakBeforeBinaryOperators = BOS::NonAssignment; },
       binaryOps, "x = | a | + b ;"},
      {"x = a + b;", LK::Cpp,
       [](FormatStyle &S) { S.BreakBeforeBinaryOperators = BOS::All; },
       binaryOps, "x | = a | + b ;"},
  };
  runCases(std::begin(Cases), std::end(Cases));
}

TEST(BreakRulesTest, ForcedAndForbiddenBreaks) {
  auto Braced = [](LexedLine &L) {
    for (size_t I = 0; I < L.size(); ++I)
      if (L[I].isOneOf(tok::left_brace, tok::right_brace))
        L[I].BlockKind = BraceBlockKind::BracedInit;
  };
  const BreakCase Cases[] = {
      // An empty line in the input stays, when empty lines are kept.
      {"a;\n\nb;", LK::Cpp, noStyle, noRoles, "a ; || b ;"},
      {"a;\n\nb;", LK::Cpp, [](FormatStyle &S) { S.MaxEmptyLinesToKeep = 0; },
       noRoles, "a ; | b ;"},
      // A trailing comma keeps a braced list broken; without it the list
      // may stay on one line.
      {"{1, 2,}", LK::Cpp, noStyle, Braced, "{ || 1 , | 2 , || }"},
      {"{1, 2}", LK::Cpp, noStyle, Braced, "{ | 1 , | 2 }"},
      // Concatenated string literals stand one per line in C++.
      {"f(\"a\" \"b\")", LK::Cpp, noStyle, noRoles,
       "f ( | \"a\" || \"b\" )"},
      {"f(\"a\" \"b\")", LK::JavaScript, noStyle, noRoles,
       "f ( | \"a\" \"b\" )"},
      // No break where JavaScript would insert a semicolon.
      {"return x;", LK::JavaScript, noStyle, noRoles, "return x ;"},
      {"f(a);", LK::JavaScript, noStyle, noRoles, "f ( | a ) ;"},
      // The ternary operators start the continuation line by default.
      {"a ? b : c", LK::Cpp, noStyle,
       [](LexedLine &L) { L[3].Type = TT::ConditionalExpr; },
       "a | ? b | : c"},
      {"a ? b : c", LK::Cpp,
       [](FormatStyle &S) { S.BreakBeforeTernaryOperators = false; },
       [](LexedLine &L) { L[3].Type = TT::ConditionalExpr; },
       "a ? | b : | c"},
  };
  runCases(std::begin(Cases), std::end(Cases));
}

// A comment that ends a line is followed by a break; one on its own line is
// preceded by one.
TEST(BreakRulesTest, Comments) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine L("f(a, // x\n// y\nb);", Style);
  L[4].Type = TT::LineComment;
  L[5].Type = TT::LineComment;
  EXPECT_EQ(breaks(L), "f ( | a , // x || // y || b ) ;");
}

TEST(BreakRulesTest, LambdaArgumentsForceABreakBeforeTheFirstArgument) {
  // f(a, [] {...}, b): the lambda is followed by a further argument.
  FormatStyle Style = getOXILStyle(LK::Cpp);
  struct {
    const char *Code;
    unsigned BlockParameters;
    bool MustBreak;
  } Cases[] = {
      {"f(a, [] {}, b);", 1, true},
      {"f(a, [] {});", 1, false},
      {"f(a, [] {}, [] {});", 2, true},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Code);
    LexedLine L(C.Code, Style);
    L[1].BlockParameterCount = C.BlockParameters;
    L[1].Role = std::make_unique<CommaSeparatedList>(Style);
    for (size_t I = 2; I < L.size(); ++I) {
      if (L[I].is(tok::comma))
        L[1].Role->CommaFound(&L[I]);
      if (L[I].is(tok::left_bracket))
        L[I].Type = TT::LambdaLSquare;
    }
    EXPECT_EQ(L.annotator().mustBreakBefore(L.line(), L[2]), C.MustBreak);
  }
  // When the first argument is itself a lambda, nothing is forced.
  LexedLine First("f([] {}, b);", Style);
  First[1].BlockParameterCount = 1;
  First[2].Type = TT::LambdaLSquare;
  EXPECT_FALSE(First.annotator().mustBreakBefore(First.line(), First[2]));
}

TEST(BreakRulesTest, ReturnTypeBreaking) {
  using RTBS = FormatStyle::ReturnTypeBreakingStyle;
  struct {
    RTBS Setting;
    const char *Code;
    unsigned Level;
    bool Breaks;
  } Cases[] = {
      {RTBS::None, "int f() {", 0, false},
      {RTBS::All, "int f();", 0, true},
      {RTBS::All, "int f();", 1, true},
      {RTBS::TopLevel, "int f();", 0, true},
      {RTBS::TopLevel, "int f();", 1, false},
      {RTBS::AllDefinitions, "int f() {", 1, true},
      {RTBS::AllDefinitions, "int f(); // c", 0, false},
      {RTBS::TopLevelDefinitions, "int f() {", 0, true},
      {RTBS::TopLevelDefinitions, "int f() {", 1, false},
      {RTBS::TopLevelDefinitions, "int f();", 0, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Code);
    SCOPED_TRACE(static_cast<int>(C.Setting));
    FormatStyle Style = getOXILStyle(LK::Cpp);
    Style.AlwaysBreakAfterReturnType = C.Setting;
    LexedLine L(C.Code, Style);
    L.line().Level = C.Level;
    EXPECT_EQ(L.annotator().mustBreakForReturnType(L.line()), C.Breaks);
  }
}

TEST(BreakRulesTest, FunctionDeclarationNames) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  struct {
    const char *Code;
    void (*Prepare)(LexedLine &);
    size_t Name;
    bool IsName;
  } Cases[] = {
      {"int f(int a);", [](LexedLine &L) { L[1].Type = TT::StartOfName; }, 1,
       true},
      {"int f();", [](LexedLine &L) { L[1].Type = TT::StartOfName; }, 1, true},
      {"int f(a) {", [](LexedLine &L) { L[1].Type = TT::StartOfName; }, 1,
       true},
      // A variable initialised by a call.
      {"int f(a);", [](LexedLine &L) { L[1].Type = TT::StartOfName; }, 1,
       false},
      {"int f(1);", [](LexedLine &L) { L[1].Type = TT::StartOfName; }, 1,
       false},
      {"int f(a)", [](LexedLine &L) { L[1].Type = TT::StartOfName; }, 1,
       false},
      {"int A::f(int);", [](LexedLine &L) { L[1].Type = TT::StartOfName; }, 1,
       true},
      {"int f(a);",
       [](LexedLine &L) {
         L[1].Type = TT::StartOfName;
         L[1].NestingLevel = 1;
       },
       1, false},
      {"int f;", [](LexedLine &L) { L[1].Type = TT::StartOfName; }, 1, false},
      {"bool operator==(A a);",
       [](LexedLine &L) {
         L[2].Type = TT::OverloadedOperator;
         L[3].Type = TT::OverloadedOperatorLParen;
         L[5].Type = TT::StartOfName;
       },
       1, true},
      {"bool operator==(A a);",
       [](LexedLine &L) {
         L[2].Type = TT::OverloadedOperator;
         L[3].Type = TT::OverloadedOperatorLParen;
       },
       1, false},
      // A qualified operator is found from its class name.
      {"bool A::operator==(A a);",
       [](LexedLine &L) {
         L[1].Type = TT::StartOfName;
         L[4].Type = TT::OverloadedOperator;
         L[5].Type = TT::OverloadedOperatorLParen;
         L[7].Type = TT::StartOfName;
       },
       1, true},
      {"bool A::operator==(A a);",
       [](LexedLine &L) {
         L[4].Type = TT::OverloadedOperator;
         L[5].Type = TT::OverloadedOperatorLParen;
       },
       3, false},
      {"operator int*();",
       [](LexedLine &L) { L[3].Type = TT::OverloadedOperatorLParen; }, 0,
       true},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Code);
    LexedLine L(C.Code, Style);
    C.Prepare(L);
    EXPECT_EQ(L.annotator().isFunctionDeclarationName(L[C.Name], L.line()),
              C.IsName);
  }
}

TEST(BreakRulesTest, SplitPenalties) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  struct {
    const char *Code;
    void (*Prepare)(LexedLine &);
    size_t Token;
    bool InFunctionDecl;
    unsigned Penalty;
  } Cases[] = {
      {"a; b", noRoles, 2, false, 0},
      {"a = b", noRoles, 2, false, Style.PenaltyBreakAssignment},
      {"a + b", noRoles, 2, false, prec::Additive},
      {"a * b", noRoles, 2, false, prec::Multiplicative},
      {"f(a, b)", noRoles, 4, false, 1},
      {"f(a, b)", [](LexedLine &L) { L[1].ParameterCount = 2; }, 2, false,
       Style.PenaltyBreakBeforeFirstCallParameter},
      {"f(a)", [](LexedLine &L) { L[1].ParameterCount = 1; }, 2, false, 19},
      {"f(a)", noRoles, 2, true, 100},
      {"if (a)", noRoles, 2, false, 1000},
      {"a::b", noRoles, 2, false, 500},
      {"a[b]", [](LexedLine &L) { L[1].Type = TT::ArraySubscriptLSquare; }, 1,
       false, 500},
      {"int f", [](LexedLine &L) { L[1].Type = TT::StartOfName; }, 1, false,
       200},
      {"int f", [](LexedLine &L) { L[1].Type = TT::StartOfName; }, 1, true,
       Style.PenaltyReturnTypeOnItsOwnLine},
      {"int *p", [](LexedLine &L) { L[1].Type = TT::PointerOrReference; }, 1,
       false, 190},
      {"a ? b : c", [](LexedLine &L) { L[3].Type = TT::ConditionalExpr; }, 4,
       false, prec::Conditional},
      {"class A", noRoles, 1, false, 5000},
      {"// c\nx", [](LexedLine &L) { L[0].Type = TT::LineComment; }, 1, false,
       1000},
      {"x = {", noRoles, 2, false, 160},
      {"-a", [](LexedLine &L) { L[0].Type = TT::UnaryOperator; }, 1, false, 60},
      // A member access costs little when a further call follows.
      {"a.b().c()",
       [](LexedLine &L) { L[1].NextOperator = &L[5]; }, 1, false, 35},
      {"a.b().c()",
       [](LexedLine &L) { L[1].NextOperator = &L[5]; }, 5, false, 150},
      {"x() y", noRoles, 3, false, 3},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Code);
    LexedLine L(C.Code, Style);
    C.Prepare(L);
    EXPECT_EQ(L.annotator().splitPenalty(L.line(), L[C.Token], C.InFunctionDecl),
              C.Penalty);
  }
}

TEST(BreakRulesTest, FormattingInformationOfALine) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine L("f(aa, bbb);", Style);
  L.line().FirstStartColumn = 2;
  L[1].ParameterCount = 2;
  L[1].BindingStrength = 1;
  for (size_t I = 2; I < L.size(); ++I)
    L[I].BindingStrength = L[I].is(tok::semicolon) ? 1 : 2;
  L.annotator().calculateFormattingInformation(L.line());

  // Text:       f  (  aa  ,  bbb  )  ;
  struct {
    unsigned Spaces, TotalLength, Penalty, Tail;
    bool CanBreak;
  } Expected[] = {
      {0, 3, 0, 1, false},
      {0, 4, 3 + 20, 0, false},
      {0, 6, 19 + 40, 1, true},
      {0, 7, 1 + 40, 0, false},
      {1, 11, 1 + 40, 2, true},
      {0, 12, 3 + 40, 1, false},
      {0, 13, 3 + 20, 0, false},
  };
  ASSERT_EQ(L.size(), 7u);
  for (size_t I = 1; I < L.size(); ++I) {
    SCOPED_TRACE(L[I].TokenText.str());
    EXPECT_EQ(L[I].SpacesRequiredBefore, Expected[I].Spaces);
    EXPECT_EQ(L[I].TotalLength, Expected[I].TotalLength);
    EXPECT_EQ(L[I].SplitPenalty, Expected[I].Penalty);
    EXPECT_EQ(L[I].CanBreakBefore, Expected[I].CanBreak);
    EXPECT_EQ(L[I].UnbreakableTailLength, Expected[I].Tail);
  }
  EXPECT_EQ(L[0].TotalLength, Expected[0].TotalLength);
}

TEST(BreakRulesTest, TrailingCommentKeepsItsArgumentOnItsOwnLine) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine L("f(a,\nb, // about b\nc);", Style);
  L[6].Type = TT::LineComment;
  L.annotator().calculateFormattingInformation(L.line());
  EXPECT_TRUE(L[4].MustBreakBefore) << "the argument with the comment";
  EXPECT_EQ(L[6].SpacesRequiredBefore, Style.SpacesBeforeTrailingComments);
  EXPECT_TRUE(L[7].MustBreakBefore) << "after the trailing comment";

  // Written on one line, nothing is forced.
  LexedLine One("f(a, b, // about b\nc);", Style);
  One[6].Type = TT::LineComment;
  One.annotator().calculateFormattingInformation(One.line());
  EXPECT_FALSE(One[4].MustBreakBefore);
}

TEST(BreakRulesTest, IndentLevelsFollowBlocks) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine L("f({a}, {b});", Style);
  L.line().Level = 2;
  L[2].BlockKind = BraceBlockKind::Block;
  L[4].BlockKind = BraceBlockKind::Block;
  L[6].BlockKind = BraceBlockKind::BracedInit;
  L[8].BlockKind = BraceBlockKind::BracedInit;
  L.annotator().calculateFormattingInformation(L.line());
  const unsigned Levels[] = {2, 2, 2, 3, 2, 2, 2, 2, 2, 2, 2};
  ASSERT_EQ(L.size(), 11u);
  for (size_t I = 0; I < L.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(L[I].IndentLevel, Levels[I]);
  }
}

} // namespace

namespace {

// In an Objective-C message, a break before a later selector part costs
// less nesting penalty than before anything else.
TEST(BreakRulesTest, SelectorPartsAddLittleNestingPenalty) {
  FormatStyle Style = getOXILStyle(LK::ObjC);
  LexedLine L("[a b:c d:e f:g]", Style);
  // Tokens: [ a b : c d : e f : g ]
  const size_t Parts[] = {2, 5, 8};
  for (unsigned I = 0; I < 3; ++I) {
    L[Parts[I]].Type = TT::SelectorName;
    L[Parts[I]].ParameterIndex = I;
  }
  for (size_t I = 0; I < L.size(); ++I)
    L[I].BindingStrength = 3;
  L.annotator().calculateFormattingInformation(L.line());
  // Selector names cost nothing themselves; the first part takes the full
  // nesting addition, the second a quarter of it, later ones none.
  EXPECT_EQ(L[2].SplitPenalty, 20u * 3);
  EXPECT_EQ(L[5].SplitPenalty, 5u * 3);
  EXPECT_EQ(L[8].SplitPenalty, 0u);
  EXPECT_EQ(L[4].SplitPenalty, 3u + 20 * 3) << "other tokens add 20 per level";

  // Outside Objective-C every token takes the full addition.
  FormatStyle Cpp = getOXILStyle(LK::Cpp);
  LexedLine C("[a b:c d:e]", Cpp);
  C[5].Type = TT::SelectorName;
  C[5].ParameterIndex = 1;
  for (size_t I = 0; I < C.size(); ++I)
    C[I].BindingStrength = 3;
  C.annotator().calculateFormattingInformation(C.line());
  EXPECT_EQ(C[5].SplitPenalty, 20u * 3);
}

// The unbreakable tail restarts at every token that can be broken before,
// at comments and at string literals.
TEST(BreakRulesTest, UnbreakableTailLengths) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine L("a b \"s\" c d /*x*/ e", Style);
  const bool CanBreak[] = {false, false, false, true, false, false, false};
  for (size_t I = 0; I < L.size(); ++I) {
    L[I].CanBreakBefore = CanBreak[I];
    L[I].SpacesRequiredBefore = I ? 1 : 0;
  }
  L.annotator().calculateUnbreakableTailLengths(L.line());
  // From the end: e; the comment resets; d; c can be broken before; the
  // string resets; b; a.
  const unsigned Tails[] = {2, 0, 0, 2, 0, 2, 0};
  for (size_t I = 0; I < L.size(); ++I) {
    SCOPED_TRACE(L[I].TokenText.str());
    EXPECT_EQ(L[I].UnbreakableTailLength, Tails[I]);
  }
}

} // namespace
