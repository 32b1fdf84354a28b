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
using quorl::format::test::LexedLine;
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

namespace {

// Random token soups, valid or not, through the annotator and the layout
// rules: nothing crashes, and the data keeps its invariants. Where two unary
// operators end up joined, lexing their joined text gives them back (the
// lexer is the oracle for "would merge").
TEST(AnnotatedLayoutTest, RandomLinesKeepInvariants) {
  static const char *const Vocabulary[] = {
      "x",  "y",  "1",  "+",  "-",  "++", "--", "&",  "&&", "!",      "~",
      "*",  "(",  ")",  "=",  ",",  ";",  "[",  "]",  "{",  "}",      "<",
      ">",  "?",  ":",  "::", "->", ".",  "<<", "if", "int", "return", "/*c*/",
      "\"s\""};
  const size_t VocabularySize = sizeof(Vocabulary) / sizeof(Vocabulary[0]);
  FormatStyle Style = getOXILStyle(LK::Cpp);
  uint32_t Seed = 12345;
  auto Random = [&Seed](uint32_t Bound) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 16) % Bound;
  };
  unsigned UnaryPairs = 0;
  for (unsigned Round = 0; Round < 3000; ++Round) {
    std::string Code;
    unsigned Length = 1 + Random(16);
    for (unsigned I = 0; I < Length; ++I) {
      if (I)
        Code += ' ';
      Code += Vocabulary[Random(VocabularySize)];
    }
    SCOPED_TRACE(Code);
    LineLayout Line = annotatedLine(Code, Style);
    const auto &T = Line.Tokens;
    for (size_t I = 1; I < T.size(); ++I) {
      SCOPED_TRACE(T[I].Text);
      EXPECT_TRUE(!T[I].MustBreakBefore || T[I].CanBreakBefore);
      EXPECT_GE(T[I].TotalLength, T[I - 1].TotalLength);
      EXPECT_LE(T[I].SpacesRequiredBefore, 1u);
      bool Word = [](const std::string &S) {
        return !S.empty() && (isalnum(static_cast<unsigned char>(S[0])) ||
                              S[0] == '_');
      }(T[I].Text);
      bool PrevWord = !T[I - 1].Text.empty() &&
                      (isalnum(static_cast<unsigned char>(T[I - 1].Text[0])) ||
                       T[I - 1].Text[0] == '_');
      if (Word && PrevWord && Line.Type != LineType::Invalid) {
        EXPECT_EQ(T[I].SpacesRequiredBefore, 1u) << "two words joined";
      }
      if (T[I - 1].Type == TokenType::UnaryOperator &&
          T[I].Type == TokenType::UnaryOperator &&
          T[I].SpacesRequiredBefore == 0) {
        ++UnaryPairs;
        LexedLine Joined(T[I - 1].Text + T[I].Text, Style);
        ASSERT_EQ(Joined.size(), 2u) << "joined unary operators merged";
        EXPECT_EQ(Joined[0].TokenText.str(), T[I - 1].Text);
      }
    }
  }
  EXPECT_GT(UnaryPairs, 0u) << "the soup never joined two unary operators";
}

} // namespace
