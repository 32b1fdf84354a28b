//===- ExpressionParserTest.cpp - Fake parentheses and operator chains ----===//
//
// Each case annotates one line and prints, per token, the fake parentheses
// that open before it (outermost first, by precedence level) and the number
// that close after it.
//
//===----------------------------------------------------------------------===//

#include "AnnotatedLineDump.h"

#include "format/FormatStyle.h"

#include "gtest/gtest.h"

using namespace quorl;
using namespace quorl::format;
using namespace quorl::format::annotatortest;

namespace {

using LK = FormatStyle::LanguageKind;

TEST(ExpressionParserTest, FakeParentheses) {
  struct Case {
    const char *Code;
    LK Language;
    const char *Expected;
  };
  // Levels: 0 none, 1 comma, 2 assignment, 3 conditional, 4 ||, 5 &&,
  // 9 equality, 10 relational, 13 additive, 14 multiplicative.
  static const Case Cases[] = {
      // Each level's first operand opens one; all close after the product.
      {"a = b + c * d;", LK::Cpp, "a{(2} = b{(13} + c{(14} * d{)3} ;"},
      {"a = b * c + d;", LK::Cpp, "a{(2} = b{(13,(14} * c{)1} + d{)2} ;"},
      {"x = a && b || c;", LK::Cpp, "x{(2} = a{(4,(5} && b{)1} || c{)2} ;"},
      {"f(a, b);", LK::Cpp, "f ( a{(1} , b{)1} ) ;"},
      // A unary operator's parenthesis of level 0 closes after its operand.
      {"x = -f(y);", LK::Cpp, "x{(2} = -{(0} f ( y ){)2} ;"},
      {"x = - -a;", LK::Cpp, "x{(2} = -{(0} -{(0} a{)3} ;"},
      // A conditional is one expression; its colon does not end the
      // assignment.
      {"x = a ? b : c;", LK::Cpp, "x{(2} = a{(3} ? b : c{)2} ;"},
      {"x = a ? b : c ? d : e;", LK::Cpp,
       "x{(2} = a{(3} ? b : c{(3} ? d : e{)3} ;"},
      // A member-access chain gets level 0, a plain call none.
      {"a.b.c();", LK::Cpp, "a{(0} . b . c ( ){)1} ;"},
      {"x = a->b;", LK::Cpp, "x{(2} = a{(0} -> b{)2} ;"},
      {"f(x);", LK::Cpp, "f ( x ) ;"},
      // Without a terminating token nothing closes explicitly.
      {"a = b + c", LK::Cpp, "a{(2} = b{(13} + c"},
      // The mark goes to the last token before comments.
      {"a = b + c /* x */;", LK::Cpp, "a{(2} = b{(13} + c{)2} /* x */ ;"},
      // A return keyword is no operand.
      {"return a + b;", LK::Cpp, "return a{(13} + b{)1} ;"},
      // Brackets are one operand each.
      {"x = (a + b) * c;", LK::Cpp, "x{(2} = ({(14} a{(13} + b{)1} ) * c{)2} ;"},
      // Each selector part of a message starts its own expression.
      {"[a b:c + d e:f];", LK::ObjC,
       "[ a b{(0} : c{(13} + d{)2} e{(0} : f{)1} ] ;"},
      {"x = {a: 1, b: 2};", LK::JavaScript,
       "x{(2} = { a{(1,(2} : 1{)1} , b{(2} : 2{)2} }{)1} ;"},
      {"x = a instanceof B;", LK::Java, "x{(2} = a{(10} instanceof B{)2} ;"},
      {"for (auto x : v) {", LK::Cpp, "for ( auto{(1} x : v{)1} ) {"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Code);
    AnnotatedText Text(C.Code, getOXILStyle(C.Language));
    EXPECT_EQ(C.Expected, Text.dump(Fake));
  }
}

TEST(ExpressionParserTest, BinaryExpressionMarks) {
  AnnotatedText Text("x = a + b;", getOXILStyle(LK::Cpp));
  // x = a + b ;
  EXPECT_TRUE(Text[0].StartsBinaryExpression);
  EXPECT_TRUE(Text[2].StartsBinaryExpression);
  EXPECT_FALSE(Text[1].StartsBinaryExpression);
  EXPECT_TRUE(Text[4].EndsBinaryExpression);
  EXPECT_FALSE(Text[2].EndsBinaryExpression);

  AnnotatedText Unary("x = -a;", getOXILStyle(LK::Cpp));
  // Level-0 parentheses mark no binary expression.
  EXPECT_FALSE(Unary[2].StartsBinaryExpression);
  EXPECT_TRUE(Unary[3].EndsBinaryExpression); // the assignment's end
  EXPECT_EQ(2u, Unary[3].FakeRParens);
}

TEST(ExpressionParserTest, OperatorChains) {
  AnnotatedText Text("x = a + b + c + d;", getOXILStyle(LK::Cpp));
  // x = a + b + c + d ;
  FormatToken &First = Text[3], &Second = Text[5], &Third = Text[7];
  EXPECT_EQ(0u, First.OperatorIndex);
  EXPECT_EQ(1u, Second.OperatorIndex);
  EXPECT_EQ(2u, Third.OperatorIndex);
  EXPECT_EQ(&Second, First.NextOperator);
  EXPECT_EQ(&Third, Second.NextOperator);
  EXPECT_EQ(nullptr, Third.NextOperator);
  // The assignment is an operator of another level.
  EXPECT_EQ(nullptr, Text[1].NextOperator);

  AnnotatedText Mixed("x = a + b * c + d;", getOXILStyle(LK::Cpp));
  // x = a + b * c + d ;
  EXPECT_EQ(&Mixed[7], Mixed[3].NextOperator);
  EXPECT_EQ(0u, Mixed[5].OperatorIndex);
  EXPECT_EQ(nullptr, Mixed[5].NextOperator);
}

// Invalid lines get no fake parentheses.
TEST(ExpressionParserTest, InvalidLinesAreNotParsed) {
  AnnotatedText Text("a = b + c);", getOXILStyle(LK::Cpp));
  EXPECT_EQ(LineType::Invalid, Text.line().Type);
  EXPECT_EQ("a = b + c ) ;", Text.dump(Fake));
}

} // namespace

namespace {

// A long chain of conditionals nests one level per "?": the parser stops
// descending instead of exhausting the stack.
TEST(ExpressionParserTest, LongConditionalChains) {
  std::string Code = "x = a";
  for (unsigned I = 0; I < 100000; ++I)
    Code += " ? b : a";
  Code += ";";
  AnnotatedText Text(Code, getOXILStyle(LK::Cpp));
  EXPECT_EQ(LineType::Other, Text.line().Type);
  // The outer expressions are still marked.
  EXPECT_EQ(prec::Assignment, Text[0].FakeLParens.back());
  EXPECT_EQ(prec::Conditional, Text[2].FakeLParens.back());
}

} // namespace
