//===- SpacingRulesTest.cpp - Spaces between adjacent tokens -------------===//
//
// The spacing rules on lines whose roles are given by hand, so each row
// checks the rules alone. A row reads as the line joined with the spaces the
// rules ask for.
//
//===----------------------------------------------------------------------===//

#include "AnnotatorTestSupport.h"

#include "gtest/gtest.h"

#include <string>

using namespace quorl;
using namespace quorl::format;
using quorl::format::test::LexedLine;
using LK = FormatStyle::LanguageKind;
using TT = TokenType;

namespace {

/// The line's texts joined with the spaces spaceRequiredBefore asks for.
std::string spaced(LexedLine &L) {
  std::string Out;
  for (size_t I = 0; I < L.size(); ++I) {
    // The first token is not asked about, so no line starts with a space. Blanks typed in a row's
    // Code are not simply copied either: "f ( a , b ) ;" comes out as "f(a, b);", with the one
    // space that the rules ask for after the comma.
    if (I > 0 && L.annotator().spaceRequiredBefore(L.line(), L[I]))
      Out += ' ';
    Out += L[I].TokenText.str();
  }
  return Out;
}

// One row. Code is lexed in Language under the OXIL style for it, as changed by AdjustStyle;
// Prepare then gives the tokens their roles, and the joined line must equal Expected. Both hooks
// are plain function pointers, so a lambda used in a row must not capture anything.
struct SpacingCase {
  const char *Code;
  LK Language;
  void (*AdjustStyle)(FormatStyle &);
  // Tokens are addressed by their place in the lexed line, counted from 0 with punctuation
  // included: in "a(b) : c" the colon is L[4]. An edit to Code can therefore shift the indexes its
  // Prepare relies on.
  void (*Prepare)(LexedLine &);
  const char *Expected;
};

// Do-nothing hooks for rows that need no change. runCases calls both pointers without a null
// check, so a row must name these and not nullptr.
void noStyle(FormatStyle &) {}
void noRoles(LexedLine &) {}

// Takes a pair of pointers so that tables of different lengths can share it. A mismatch does not
// stop the loop; the remaining rows still run.
void runCases(const SpacingCase *Begin, const SpacingCase *End) {
  for (const SpacingCase *C = Begin; C != End; ++C) {
    SCOPED_TRACE(C->Code);
    FormatStyle Style = getOXILStyle(C->Language);
    // The style has to be complete before the line is made from it. Style is also declared before
    // L, so it outlives L.
    C->AdjustStyle(Style);
    LexedLine L(C->Code, Style);
    C->Prepare(L);
    EXPECT_EQ(spaced(L), C->Expected);
  }
}

// Unary operators that would merge into a longer operator keep their space;
// other unary chains stay joined.
TEST(SpacingRulesTest, UnaryOperatorsNeverMergeIntoLongerOnes) {
  // The list counts from token 0, so this marks the first two tokens of the line as unary
  // operators.
  auto Unary2 = [](LexedLine &L) {
    L.setTypes({TT::UnaryOperator, TT::UnaryOperator});
  };
  // The operators are typed apart so that the lexer yields two tokens. What decides is how the
  // joined text would lex: "- --a" as "---a" would start with "--" and change its meaning, so the
  // space stays, while "-- -a" joined to "---a" still lexes as "--" and then "-".
  const SpacingCase Cases[] = {
      {"x = - -a;", LK::Cpp, noStyle,
       [](LexedLine &L) {
         L.setTypes({TT::Unknown, TT::BinaryOperator, TT::UnaryOperator,
                     TT::UnaryOperator});
       },
       "x = - -a;"},
      {"+ +a;", LK::Cpp, noStyle, Unary2, "+ +a;"},
      {"- --a;", LK::Cpp, noStyle, Unary2, "- --a;"},
      {"+ ++a;", LK::Cpp, noStyle, Unary2, "+ ++a;"},
      {"& &x;", LK::Cpp, noStyle, Unary2, "& &x;"},
      {"& &&x;", LK::Cpp, noStyle, Unary2, "& &&x;"},
      {"a - -1;", LK::Cpp, noStyle,
       [](LexedLine &L) {
         L.setTypes({TT::Unknown, TT::BinaryOperator, TT::UnaryOperator});
       },
       "a - -1;"},
      // Pairs that lex apart anyway stay joined.
      {"- + a;", LK::Cpp, noStyle, Unary2, "-+a;"},
      {"! !a;", LK::Cpp, noStyle, Unary2, "!!a;"},
      {"~ -a;", LK::Cpp, noStyle, Unary2, "~-a;"},
      {"- ~a;", LK::Cpp, noStyle, Unary2, "-~a;"},
      {"-- -a;", LK::Cpp, noStyle, Unary2, "---a;"},
      {"- (a);", LK::Cpp, noStyle, Unary2, "-(a);"},
  };
  runCases(std::begin(Cases), std::end(Cases));
}

TEST(SpacingRulesTest, OperatorsCallsAndControlStatements) {
  using SBPO = FormatStyle::SpaceBeforeParensOptions;
  // Many rows give no roles by hand, so keywords, commas and calls are spaced without them. In
  // "f(a);g();" the count set on L[1] tells the rule that the first call has an argument; the
  // parenthesis of g keeps its lexed state and stays joined to the name.
  const SpacingCase Cases[] = {
      {"a=b+c;", LK::Cpp, noStyle,
       [](LexedLine &L) {
         L.setTypes({TT::Unknown, TT::BinaryOperator, TT::Unknown,
                     TT::BinaryOperator});
       },
       "a = b + c;"},
      {"a=b;", LK::Cpp,
       [](FormatStyle &S) { S.SpaceBeforeAssignmentOperators = false; },
       [](LexedLine &L) { L.setTypes({TT::Unknown, TT::BinaryOperator}); },
       "a= b;"},
      {"f ( a , b ) ;", LK::Cpp, noStyle, noRoles, "f(a, b);"},
      {"f ( ) ;", LK::Cpp, noStyle, noRoles, "f();"},
      {"f()", LK::Cpp, [](FormatStyle &S) { S.SpaceInEmptyParentheses = true; },
       noRoles, "f( )"},
      {"f(a)", LK::Cpp, [](FormatStyle &S) { S.SpacesInParentheses = true; },
       noRoles, "f( a )"},
      {"if(a)b;", LK::Cpp, noStyle, noRoles, "if (a) b;"},
      {"while(a)b;", LK::Cpp,
       [](FormatStyle &S) { S.SpaceBeforeParens = SBPO::Never; }, noRoles,
       "while(a) b;"},
      {"if(a)", LK::Cpp,
       [](FormatStyle &S) { S.SpacesInConditionalStatement = true; }, noRoles,
       "if ( a )"},
      {"f(a);", LK::Cpp,
       [](FormatStyle &S) { S.SpaceBeforeParens = SBPO::Always; }, noRoles,
       "f (a);"},
      {"f(a);g();", LK::Cpp,
       [](FormatStyle &S) { S.SpaceBeforeParens = SBPO::NonEmptyParentheses; },
       [](LexedLine &L) { L[1].ParameterCount = 1; }, "f (a); g();"},
      // A function-like macro must not become an object-like one.
      {"#define A(x) x", LK::Cpp,
       [](FormatStyle &S) { S.SpaceBeforeParens = SBPO::Always; },
       [](LexedLine &L) { L.line().Type = LineType::PreprocessorDirective; },
       "#define A(x) x"},
      {"return(a);", LK::Cpp, noStyle, noRoles, "return (a);"},
      {"return;", LK::Cpp, noStyle, noRoles, "return;"},
      {"sizeof(a)", LK::Cpp,
       [](FormatStyle &S) { S.SpaceBeforeParens = SBPO::Always; }, noRoles,
       "sizeof (a)"},
      {"a ? b : c;", LK::Cpp, noStyle,
       [](LexedLine &L) {
         // Both halves of the conditional carry the same role; token 3 is the colon. The role
         // matters there, since a colon after a case label, as in "case 1: x;", gets no space
         // before it.
         L[1].Type = TT::ConditionalExpr;
         L[3].Type = TT::ConditionalExpr;
       },
       "a ? b : c;"},
      {"case 1 : x;", LK::Cpp, noStyle, noRoles, "case 1: x;"},
      {"a : b", LK::Cpp, noStyle,
       [](LexedLine &L) { L[1].Type = TT::InheritanceColon; }, "a : b"},
      {"a : b", LK::Cpp,
       [](FormatStyle &S) { S.SpaceBeforeInheritanceColon = false; },
       [](LexedLine &L) { L[1].Type = TT::InheritanceColon; }, "a: b"},
      {"a(b) : c", LK::Cpp,
       [](FormatStyle &S) { S.SpaceBeforeCtorInitializerColon = false; },
       [](LexedLine &L) { L[4].Type = TT::CtorInitializerColon; }, "a(b): c"},
      {"a -> b . c", LK::Cpp, noStyle, noRoles, "a->b.c"},
      {"! a", LK::Cpp, noStyle,
       [](LexedLine &L) { L[0].Type = TT::UnaryOperator; }, "!a"},
      {"! a", LK::Cpp, [](FormatStyle &S) { S.SpaceAfterLogicalNot = true; },
       [](LexedLine &L) { L[0].Type = TT::UnaryOperator; }, "! a"},
      {"i ++ ;", LK::Cpp, noStyle,
       [](LexedLine &L) { L[1].Type = TT::TrailingUnaryOperator; }, "i++;"},
  };
  runCases(std::begin(Cases), std::end(Cases));
}

TEST(SpacingRulesTest, PointersCastsAndTemplates) {
  using PAS = FormatStyle::PointerAlignmentStyle;
  // In "int*p;" the star is token 1 and the name token 2. The three alignment rows share these
  // roles, so they differ through PointerAlignment alone.
  auto Pointer = [](LexedLine &L) {
    L[1].Type = TT::PointerOrReference;
    L[2].Type = TT::StartOfName;
  };
  // In "int*a,*b;" the stars are tokens 1 and 4. The flag on the line is what says that several
  // variables are declared; with it, Left no longer moves the star over to the type.
  auto MultiVar = [](LexedLine &L) {
    L[1].Type = TT::PointerOrReference;
    L[4].Type = TT::PointerOrReference;
    L.line().IsMultiVariableDeclStmt = true;
  };
  auto Template = [](LexedLine &L) {
    L[1].Type = TT::TemplateOpener;
    L[3].Type = TT::TemplateCloser;
    L[1].MatchingParen = &L[3];
    L[3].MatchingParen = &L[1];
  };
  const SpacingCase Cases[] = {
      {"int*p;", LK::Cpp, noStyle, Pointer, "int *p;"},
      {"int*p;", LK::Cpp,
       [](FormatStyle &S) { S.PointerAlignment = PAS::Left; }, Pointer,
       "int* p;"},
      {"int*p;", LK::Cpp,
       [](FormatStyle &S) { S.PointerAlignment = PAS::Middle; }, Pointer,
       "int * p;"},
      // In a declaration of several variables each declarator keeps its
      // star, whatever the alignment.
      {"int*a,*b;", LK::Cpp,
       [](FormatStyle &S) { S.PointerAlignment = PAS::Left; }, MultiVar,
       "int *a, *b;"},
      {"int**p;", LK::Cpp, noStyle,
       [](LexedLine &L) {
         L[1].Type = TT::PointerOrReference;
         L[2].Type = TT::PointerOrReference;
       },
       "int **p;"},
      {"(int)x;", LK::Cpp, noStyle,
       [](LexedLine &L) { L[2].Type = TT::CastRParen; }, "(int)x;"},
      {"(int)x;", LK::Cpp, [](FormatStyle &S) { S.SpaceAfterCStyleCast = true; },
       [](LexedLine &L) { L[2].Type = TT::CastRParen; }, "(int) x;"},
      {"(int)x;", LK::Cpp,
       [](FormatStyle &S) { S.SpacesInCStyleCastParentheses = true; },
       [](LexedLine &L) { L[2].Type = TT::CastRParen; }, "( int )x;"},
      {"(a)*b;", LK::Cpp, noStyle,
       [](LexedLine &L) {
         // With the star marked as a binary operator its spaces win over the cast rule, which in
         // "(int)x;" leaves no space after the closing parenthesis.
         L[2].Type = TT::CastRParen;
         L[3].Type = TT::BinaryOperator;
       },
       "(a) * b;"},
      {"A<int> v;", LK::Cpp, noStyle, Template, "A<int> v;"},
      {"A<int> v;", LK::Cpp, [](FormatStyle &S) { S.SpacesInAngles = true; },
       Template, "A< int > v;"},
      {"template<class T>", LK::Cpp, noStyle, noRoles, "template <class T>"},
      {"template<class T>", LK::Cpp,
       [](FormatStyle &S) { S.SpaceAfterTemplateKeyword = false; }, noRoles,
       "template<class T>"},
      {"a::b", LK::Cpp, noStyle, noRoles, "a::b"},
      {"A ::b", LK::Cpp, noStyle, noRoles, "A ::b"},
      {"return ::b;", LK::Cpp, noStyle, noRoles, "return ::b;"},
      {"operator ::x", LK::Cpp, noStyle, noRoles, "operator ::x"},
  };
  runCases(std::begin(Cases), std::end(Cases));
}

// Two closing angles: ">>" written without a space unless the standard or
// the style asks for one.
TEST(SpacingRulesTest, ClosingAnglesOfNestedTemplates) {
  // Before C++11, ">>" was lexed as a shift even where it closed two templates, so Cxx03 needs the
  // space. SpacesInAngles asks for it under the default standard as well.
  struct {
    void (*Adjust)(FormatStyle &);
    bool Space;
  } Cases[] = {
      {[](FormatStyle &) {}, false},
      {[](FormatStyle &S) { S.Standard = FormatStyle::LanguageStandard::Cxx03; },
       true},
      {[](FormatStyle &S) { S.SpacesInAngles = true; }, true},
  };
  for (const auto &C : Cases) {
    FormatStyle Style = getOXILStyle(LK::Cpp);
    C.Adjust(Style);
    LexedLine L("a > > b", Style);
    L[1].Type = TT::TemplateCloser;
    L[2].Type = TT::TemplateCloser;
    // Asks about the second closing angle alone; the spaces next to a and b play no part in the
    // check.
    EXPECT_EQ(L.annotator().spaceRequiredBefore(L.line(), L[2]), C.Space);
  }
}

TEST(SpacingRulesTest, BracketsBracesAndComments) {
  // Marks the braces wherever they stand in the line, so one helper serves both "x={1,2};" and
  // "T{1};", whose braces have different indexes.
  auto Braced = [](LexedLine &L) {
    for (size_t I = 0; I < L.size(); ++I)
      if (L[I].isOneOf(tok::left_brace, tok::right_brace))
        L[I].BlockKind = BraceBlockKind::BracedInit;
  };
  // The two list options act on different sides of the brace: Cpp11BracedListStyle, when off, pads
  // the inside as in "{ 1, 2 }", while SpaceBeforeCpp11BracedList puts a space in front as in "T
  // {1}".
  const SpacingCase Cases[] = {
      {"a [ 1 ] ;", LK::Cpp, noStyle,
       [](LexedLine &L) { L[1].Type = TT::ArraySubscriptLSquare; }, "a[1];"},
      {"a[1];", LK::Cpp, [](FormatStyle &S) { S.SpacesInSquareBrackets = true; },
       [](LexedLine &L) { L[1].Type = TT::ArraySubscriptLSquare; },
       "a[ 1 ];"},
      {"a[1];", LK::Cpp, [](FormatStyle &S) { S.SpaceBeforeSquareBrackets = true; },
       [](LexedLine &L) { L[1].Type = TT::ArraySubscriptLSquare; },
       "a [1];"},
      {"x={1,2};", LK::Cpp, noStyle, Braced, "x = {1, 2};"},
      {"x={1,2};", LK::Cpp,
       [](FormatStyle &S) { S.Cpp11BracedListStyle = false; }, Braced,
       "x = { 1, 2 };"},
      {"x={};", LK::Cpp, noStyle, Braced, "x = {};"},
      {"T{1};", LK::Cpp, noStyle, Braced, "T{1};"},
      {"T{1};", LK::Cpp,
       [](FormatStyle &S) { S.SpaceBeforeCpp11BracedList = true; }, Braced,
       "T {1};"},
      // An argument-name comment stays on its argument.
      {"f(/*x=*/1);", LK::Cpp, noStyle,
       [](LexedLine &L) { L[2].Type = TT::BlockComment; }, "f(/*x=*/1);"},
      {"f(/*x*/1);", LK::Cpp, noStyle,
       [](LexedLine &L) { L[2].Type = TT::BlockComment; }, "f(/*x*/ 1);"},
      {"#include<a.h>", LK::Cpp, noStyle, noRoles, "#include <a.h>"},
      {"a ## b", LK::Cpp, noStyle, noRoles, "a##b"},
      {"# a", LK::Cpp, noStyle, noRoles, "#a"},
  };
  runCases(std::begin(Cases), std::end(Cases));
}

TEST(SpacingRulesTest, LanguageSpecificRules) {
  // Some rows turn on context as well as on language: typeof is followed by a space as an
  // operator, but not after a dot, where it names a member. The bar marked JsTypeOperator stays
  // joined, while the FatArrow gets a space on both sides.
  const SpacingCase Cases[] = {
      // Two words are never joined, whatever else holds.
      {"int x", LK::Cpp, noStyle, noRoles, "int x"},
      {"a=>b", LK::JavaScript, noStyle,
       [](LexedLine &L) { L[1].Type = TT::FatArrow; }, "a => b"},
      {"a|b", LK::JavaScript, noStyle,
       [](LexedLine &L) { L[1].Type = TT::JsTypeOperator; }, "a|b"},
      {"typeof(a)", LK::JavaScript, noStyle, noRoles, "typeof (a)"},
      {"x.typeof(a)", LK::JavaScript, noStyle, noRoles, "x.typeof(a)"},
      {"function*f", LK::JavaScript, noStyle, noRoles, "function* f"},
      {"let[a]", LK::JavaScript, noStyle, noRoles, "let [a]"},
      {"a ...b", LK::JavaScript, noStyle, noRoles, "a...b"},
      {"synchronized(a)", LK::Java, noStyle, noRoles, "synchronized (a)"},
      {"a[]{", LK::Java, noStyle, noRoles, "a[] {"},
      {"returns(a)", LK::Proto, noStyle, noRoles, "returns (a)"},
      {"a/b", LK::Proto, noStyle, noRoles, "a/b"},
  };
  runCases(std::begin(Cases), std::end(Cases));
}

} // namespace
