//===- AnnotatedLayoutTest.cpp - Layout data of annotated lines ----------===//
//
// Lines run through the annotator (roles, brackets, fake parentheses) and
// then the spacing and break rules: the spaces, breaks and penalties the
// layout engine will work with, for statements taken one line each.
//
//===----------------------------------------------------------------------===//

#include "AnnotatorTestSupport.h"

#include "gtest/gtest.h"

#include <string>

using namespace quorl;
using namespace quorl::format;
using quorl::format::test::annotatedLine;
using quorl::format::test::LineLayout;
using LK = FormatStyle::LanguageKind;

namespace {

struct LineCase {
  const char *Code;
  const char *Spaced; // the line as joined with the spaces asked for
  const char *Breaks; // the same with "|" (may break) and "||" (must)
};

void runCases(LK Language, void (*Adjust)(FormatStyle &),
              const LineCase *Begin, const LineCase *End) {
  FormatStyle Style = getOXILStyle(Language);
  Adjust(Style);
  for (const LineCase *C = Begin; C != End; ++C) {
    SCOPED_TRACE(C->Code);
    LineLayout Line = annotatedLine(C->Code, Style);
    EXPECT_EQ(Line.joined(), C->Spaced);
    if (C->Breaks) {
      EXPECT_EQ(Line.breaks(), C->Breaks);
    }
  }
}

void baseStyle(FormatStyle &) {}

// A unary operator before another one that would merge with it keeps its
// space: "- -a" and "--a" are different programs.
TEST(AnnotatedLayoutTest, UnaryOperatorChains) {
  const LineCase Cases[] = {
      {"x = - -a;", "x = - -a;", nullptr},
      {"x=- -a;", "x = - -a;", nullptr},
      {"+ +a;", "+ +a;", nullptr},
      {"- --a;", "- --a;", nullptr},
      {"+ ++a;", "+ ++a;", nullptr},
      {"& &x;", "& &x;", nullptr},
      {"a - -1;", "a - -1;", nullptr},
      {"x = -a;", "x = -a;", nullptr},
      {"x = !!a;", "x = !!a;", nullptr},
      {"x = - ~a;", "x = -~a;", nullptr},
      {"x = a++ + ++b;", "x = a++ + ++b;", nullptr},
  };
  runCases(LK::Cpp, baseStyle, std::begin(Cases), std::end(Cases));
}

TEST(AnnotatedLayoutTest, StatementsInTheBaseStyle) {
  const LineCase Cases[] = {
      {"x=a+b*c;", "x = a + b * c;", "x = |a + |b * |c;"},
      {"f(a,b);", "f(a, b);", "f(|a, |b);"},
      {"int *p=&x;", "int *p = &x;", "int |*|p = |&x;"},
      {"a=b*c;", "a = b * c;", nullptr},
      {"return a?b:c;", "return a ? b : c;", "return a |? b |: c;"},
      {"std::vector<std::vector<int>> v;", "std::vector<std::vector<int>> v;",
       nullptr},
      {"y=(int)x;", "y = (int)x;", nullptr},
      {"a->b.c();", "a->b.c();", "a|->b|.c();"},
      {"if(a)", "if (a)", nullptr},
      {"while(a&&b)", "while (a && b)", "while (|a && |b)"},
  };
  runCases(LK::Cpp, baseStyle, std::begin(Cases), std::end(Cases));
}

TEST(AnnotatedLayoutTest, PointerAlignmentLeft) {
  const LineCase Cases[] = {
      {"int *p=&x;", "int* p = &x;", nullptr},
      {"int *a,*b;", "int *a, *b;", nullptr},
  };
  runCases(
      LK::Cpp,
      [](FormatStyle &S) {
        S.PointerAlignment = FormatStyle::PointerAlignmentStyle::Left;
      },
      std::begin(Cases), std::end(Cases));
}

TEST(AnnotatedLayoutTest, Directives) {
  const LineCase Cases[] = {
      {"#define A(x) x", "#define A(x) x", nullptr},
      {"#if defined(A)&&B", "#if defined(A) && B", nullptr},
  };
  runCases(LK::Cpp, baseStyle, std::begin(Cases), std::end(Cases));
}

TEST(AnnotatedLayoutTest, JavaScriptStatements) {
  const LineCase Cases[] = {
      {"return x;", "return x;", "return x;"},
      {"let x=a=>a;", "let x = a => a;", nullptr},
      {"f(a);", "f(a);", "f(|a);"},
  };
  runCases(LK::JavaScript, baseStyle, std::begin(Cases), std::end(Cases));
}

// The split penalty of a token grows by 20 per binding strength.
TEST(AnnotatedLayoutTest, PenaltiesGrowWithNesting) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LineLayout Line = annotatedLine("f(a, g(b, c));", Style);
  ASSERT_EQ(Line.joined(), "f(a, g(b, c));");
  // Tokens: f ( a , g ( b , c ) ) ;
  const auto &T = Line.Tokens;
  ASSERT_EQ(T.size(), 12u);
  EXPECT_EQ(T[3].SplitPenalty, 1u + 20 * 2);  // "," inside f(
  EXPECT_EQ(T[7].SplitPenalty, 1u + 20 * 3);  // "," inside g(
  EXPECT_EQ(T[6].SplitPenalty,                // "b", first argument of g
            Style.PenaltyBreakBeforeFirstCallParameter + 20 * 3);
  EXPECT_EQ(T.back().TotalLength, 14u);
}

} // namespace
