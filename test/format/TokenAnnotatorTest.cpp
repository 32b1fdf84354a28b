//===- TokenAnnotatorTest.cpp - Roles, brackets, levels, line types -------===//
//
// Each case annotates one line and compares the printed annotation of its
// tokens (AnnotatedLineDump.h) with the expected text.
//
//===----------------------------------------------------------------------===//

#include "AnnotatedLineDump.h"

#include "format/AnnotatedLine.h"
#include "format/FormatStyle.h"
#include "format/TokenAnnotator.h"

#include "gtest/gtest.h"

#include <string>

using namespace quorl;
using namespace quorl::format;
using namespace quorl::format::annotatortest;

namespace {

using LK = FormatStyle::LanguageKind;

// One row of a role or level table. A row is run by checkTable, which annotates Code in the given
// language and compares the printed tokens with Expected as one string, so the spacing and token
// order of the expected text matter too.
struct Case {
  const char *Code;
  LK Language;
  // Copied into the line's setup before annotation. It says whether the line stands where a
  // declaration is required, and some rows still expect a declared name with it off, as "bool x =
  // a < b && c > d;" does for x.
  bool MustBeDeclaration;
  // Tokens separated by spaces, each followed by braces when it has something to print. Inside the
  // braces stand the role, "@nesting.binding" for levels, "~index" for the matching bracket, and
  // "(n" or ")n" for fake parentheses. A token with nothing to print stands bare.
  const char *Expected;
};

// Base carries the setup that all rows of a table share; MustBeDeclaration is overwritten from
// each row, so a value set for it in Base has no effect. What selects the parts of the annotation
// that are printed.
void checkTable(const Case *Begin, const Case *End, unsigned What,
                LineSetup Base = {}) {
  for (const Case *C = Begin; C != End; ++C) {
    // Names the source line in a failure message. The check below does not stop the loop, so one
    // run reports all the rows that differ.
    SCOPED_TRACE(C->Code);
    LineSetup Setup = Base;
    Setup.MustBeDeclaration = C->MustBeDeclaration;
    AnnotatedText Text(C->Code, getOXILStyle(C->Language), Setup);
    EXPECT_EQ(C->Expected, Text.dump(What));
  }
}

// Deduces the row count from the array, so a table can grow without a count to update. It needs a
// real array: a pointer to the first row would not match and must go through the overload with a
// begin and an end.
template <size_t N>
void checkTable(const Case (&Cases)[N], unsigned What, LineSetup Base = {}) {
  checkTable(Cases, Cases + N, What, Base);
}

// Annotates one line and returns the name of its type. Comparing names instead of enum values
// makes a failed check readable. Level is the block depth of the line, which decides for instance
// whether a Proto "option" is an import.
std::string lineTypeOf(const std::string &Code, LK Language,
                       bool MustBeDeclaration = false, unsigned Level = 0) {
  LineSetup Setup;
  Setup.MustBeDeclaration = MustBeDeclaration;
  Setup.Level = Level;
  AnnotatedText Text(Code, getOXILStyle(Language), Setup);
  return lineTypeName(Text.line().Type);
}

// The same '*' gets three roles by its surroundings: a pointer in "int *p = x;", a multiplication
// in "a = b * c;" and a dereference in "*p = 1;". A change to one rule easily shifts another row,
// so these belong together.
TEST(TokenAnnotatorTest, PointersReferencesAndOperators) {
  static const Case Cases[] = {
      // The left side of an assignment declares.
      {"int *p = x;", LK::Cpp, true,
       "int *{PointerOrReference} p{StartOfName} ={BinaryOperator} x ;"},
      {"a = b * c;", LK::Cpp, false,
       "a ={BinaryOperator} b *{BinaryOperator} c ;"},
      {"x = a * 5;", LK::Cpp, false,
       "x ={BinaryOperator} a *{BinaryOperator} 5 ;"},
      {"*p = 1;", LK::Cpp, false, "*{UnaryOperator} p ={BinaryOperator} 1 ;"},
      {"decltype(a) *p;", LK::Cpp, true,
       "decltype ( a ) *{PointerOrReference} p{StartOfName} ;"},
      {"int &r = x;", LK::Cpp, true,
       "int &{PointerOrReference} r{StartOfName} ={BinaryOperator} x ;"},
      {"f(a && b);", LK::Cpp, false, "f ( a &&{BinaryOperator} b ) ;"},
      {"x = &y;", LK::Cpp, false, "x ={BinaryOperator} &{UnaryOperator} y ;"},
      // Unary and binary '-', prefix and postfix '++'.
      {"x = -a - b;", LK::Cpp, false,
       "x ={BinaryOperator} -{UnaryOperator} a -{BinaryOperator} b ;"},
      {"i++;", LK::Cpp, false, "i ++{TrailingUnaryOperator} ;"},
      {"x = ++i;", LK::Cpp, false, "x ={BinaryOperator} ++{UnaryOperator} i ;"},
      {"x = !a;", LK::Cpp, false, "x ={BinaryOperator} !{UnaryOperator} a ;"},
      {"x = a ? b : c;", LK::Cpp, false,
       "x ={BinaryOperator} a ?{ConditionalExpr} b :{ConditionalExpr} c ;"},
      // JavaScript has no pointers.
      {"x = a * b;", LK::JavaScript, false,
       "x ={BinaryOperator} a *{BinaryOperator} b ;"},
  };
  // Roles alone leaves out levels, matching brackets and fake parentheses. That is why "f(a &&
  // b);" shows no nesting level on a, although the token is inside a bracket.
  checkTable(Cases, Roles);
}

// The cast role sits on the closing parenthesis and decides how the next token is read. After a
// cast the '-' in "(a) - 1" is unary; in "(a.b) - 1" and "f(a) - 1" there is no cast, so the '-'
// stays binary.
TEST(TokenAnnotatorTest, Casts) {
  static const Case Cases[] = {
      {"x = (int)y;", LK::Cpp, false,
       "x ={BinaryOperator} ( int ){CastRParen} y ;"},
      {"x = (Foo)y;", LK::Cpp, false,
       "x ={BinaryOperator} ( Foo ){CastRParen} y ;"},
      {"x = (a + b) * c;", LK::Cpp, false,
       "x ={BinaryOperator} ( a +{BinaryOperator} b ) *{BinaryOperator} c ;"},
      // A name in parentheses before "-1" is taken for a type.
      {"x = (a) - 1;", LK::Cpp, false,
       "x ={BinaryOperator} ( a ){CastRParen} -{UnaryOperator} 1 ;"},
      {"x = (a.b) - 1;", LK::Cpp, false,
       "x ={BinaryOperator} ( a . b ) -{BinaryOperator} 1 ;"},
      {"x = f(a) - 1;", LK::Cpp, false,
       "x ={BinaryOperator} f ( a ) -{BinaryOperator} 1 ;"},
      {"x = (int *)0;", LK::Cpp, false,
       "x ={BinaryOperator} ( int *{PointerOrReference} ){CastRParen} 0 ;"},
      // No casts outside the C family and Java.
      {"x = (a)b;", LK::JavaScript, false, "x ={BinaryOperator} ( a ) b ;"},
  };
  checkTable(Cases, Roles);
}

// An angle bracket is either half of a template pair or a comparison, and the roles must agree on
// both ends. When the argument list fails, as in "S<(T>", both '<' and '>' fall back to
// BinaryOperator and the arrow before them stays without a role.
TEST(TokenAnnotatorTest, TemplatesAndComparisons) {
  static const Case Cases[] = {
      {"std::vector<int> v;", LK::Cpp, true,
       "std :: vector <{TemplateOpener} int >{TemplateCloser} "
       "v{StartOfName} ;"},
      // ">>" is split by the lexer: two closers.
      {"A<B<int>> x;", LK::Cpp, true,
       "A <{TemplateOpener} B <{TemplateOpener} int >{TemplateCloser} "
       ">{TemplateCloser} x{StartOfName} ;"},
      // Two comparisons joined by "&&" are no template.
      {"bool x = a < b && c > d;", LK::Cpp, false,
       "bool x{StartOfName} ={BinaryOperator} a <{BinaryOperator} b "
       "&&{BinaryOperator} c >{BinaryOperator} d ;"},
      {"if (a < b) return;", LK::Cpp, false,
       "if ( a <{BinaryOperator} b ) return ;"},
      {"x = 1 < y;", LK::Cpp, false,
       "x ={BinaryOperator} 1 <{BinaryOperator} y ;"},
      {"template <typename T> void f();", LK::Cpp, true,
       "template <{TemplateOpener} typename T >{TemplateCloser} void "
       "f{StartOfName} ( ) ;"},
      // A deduction guide names its class before and after the arrow.
      {"template <class T> S(T) -> S<T>;", LK::Cpp, true,
       "template <{TemplateOpener} class T >{TemplateCloser} S ( T ) "
       "->{TrailingReturnArrow} S{TrailingAnnotation} <{TemplateOpener} T "
       ">{TemplateCloser} ;"},
      {"template <class T> S(T) -> R<T>;", LK::Cpp, true,
       "template <{TemplateOpener} class T >{TemplateCloser} S ( T ) -> "
       "R{TrailingAnnotation} <{TemplateOpener} T >{TemplateCloser} ;"},
      // An unbalanced parenthesis in the arguments ends the guide's scan.
      {"template <class T> S(T) -> S<(T>;", LK::Cpp, true,
       "template <{TemplateOpener} class T >{TemplateCloser} S ( T ) -> "
       "S{TrailingAnnotation} <{BinaryOperator} ( T >{BinaryOperator} ;"},
      {"auto f() -> int;", LK::Cpp, true,
       "auto f{StartOfName} ( ) ->{TrailingReturnArrow} int ;"},
  };
  checkTable(Cases, Roles);
}

// A colon takes its role from the construct around it, and may pass it on: after a constructor or
// inheritance colon the commas get the matching comma role, and a dictionary colon also marks the
// '{' that was opened before it. The colon of a case label keeps no role.
TEST(TokenAnnotatorTest, Colons) {
  static const Case Cases[] = {
      {"int a : 3;", LK::Cpp, true,
       "int a{StartOfName} :{BitFieldColon} 3 ;"},
      {"Foo() : a(1), b(2) {}", LK::Cpp, true,
       "Foo ( ) :{CtorInitializerColon} a{TrailingAnnotation} ( 1 ) "
       ",{CtorInitializerComma} b{TrailingAnnotation} ( 2 ) { }"},
      {"class A : public B, public C {", LK::Cpp, true,
       "class A :{InheritanceColon} public B ,{InheritanceComma} public C {"},
      {"for (auto x : v) {", LK::Cpp, false,
       "for ( auto x{StartOfName} :{RangeBasedForLoopColon} v ) {"},
      {"case 1:", LK::Cpp, false, "case 1 :"},
      {"x = {a: 1};", LK::Cpp, false,
       "x ={BinaryOperator} {{DictLiteral} a :{DictLiteral} 1 } ;"},
      {"asm(\"a\" : \"=r\"(x));", LK::Cpp, false,
       "asm ( \"a\" :{InlineAsmColon} \"=r\" ( x ) ) ;"},
      // The first token never is a colon.
      {": a;", LK::Cpp, false, ": a ;"},
  };
  checkTable(Cases, Roles);
}

// Attributes and Objective-C messages mark both brackets, while subscripts, structured bindings,
// designators and array initializers mark just the '['. In a message a word is a SelectorName when
// a colon follows it: c and e in "[b c:d e:f]", but not c in "[b c]", which becomes a StartOfName.
TEST(TokenAnnotatorTest, SquareBrackets) {
  static const Case Cases[] = {
      {"x = a[1];", LK::Cpp, false,
       "x ={BinaryOperator} a [{ArraySubscriptLSquare} 1 ] ;"},
      {"x = [b c:d e:f];", LK::ObjC, false,
       "x ={BinaryOperator} [{ObjCMethodExpr} b c{SelectorName} "
       ":{ObjCMethodExpr} d e{SelectorName} :{ObjCMethodExpr} f "
       "]{ObjCMethodExpr} ;"},
      {"x = [b c];", LK::ObjC, false,
       "x ={BinaryOperator} [{ObjCMethodExpr} b c{StartOfName} "
       "]{ObjCMethodExpr} ;"},
      {"[[nodiscard]] int f();", LK::Cpp, true,
       "[{AttributeSquare} [{AttributeSquare} nodiscard ]{AttributeSquare} "
       "]{AttributeSquare} int f{StartOfName} ( ) ;"},
      {"[[using gnu: hot]] void f();", LK::Cpp, true,
       "[{AttributeSquare} [{AttributeSquare} using gnu :{AttributeColon} hot "
       "]{AttributeSquare} ]{AttributeSquare} void f{StartOfName} ( ) ;"},
      {"[Test] public void F() {}", LK::CSharp, true,
       "[{AttributeSquare} Test ]{AttributeSquare} public void F{StartOfName} "
       "( ) { }"},
      {"auto [a, b] = f();", LK::Cpp, true,
       "auto [{StructuredBindingLSquare} a , b ] ={BinaryOperator} f ( ) ;"},
      {"x = {[1] = 2};", LK::Cpp, false,
       "x ={BinaryOperator} { [{DesignatedInitializerLSquare} 1 ] "
       "={BinaryOperator} 2 } ;"},
      {"return [1, 2];", LK::JavaScript, false,
       "return [{ArrayInitializerLSquare} 1 , 2 ] ;"},
      {"optional int32 a = 1 [default = 2];", LK::Proto, true,
       "optional int32{StartOfName} a{StartOfName} ={BinaryOperator} 1 "
       "[{ArrayInitializerLSquare} default ={BinaryOperator} 2 ] ;"},
  };
  checkTable(Cases, Roles);
}

// A role found late in the parentheses is written back to tokens already passed, so the '(' of
// "(*f)" and of "@selector(a:b:)" carry one too. For "operator()" the first pair is the operator's
// name and the second '(' opens the parameters; mixing them up would move the
// OverloadedOperatorLParen role.
TEST(TokenAnnotatorTest, ParenthesesAndForLoops) {
  static const Case Cases[] = {
      {"void (*f)(int);", LK::Cpp, true,
       "void ({FunctionTypeLParen} *{UnaryOperator} f ) ( int ) ;"},
      {"int (^b)(int);", LK::ObjC, true,
       "int ({ObjCBlockLParen} ^{UnaryOperator} b ) ( int ) ;"},
      {"for (id x in list) {", LK::ObjC, false,
       "for ( id x{StartOfName} in{ObjCForIn} list{StartOfName} ) {"},
      // With semicolons "in" is no for-in loop's.
      {"for (a = in; b;) {", LK::ObjC, false,
       "for ( a ={BinaryOperator} in ; b ; ) {"},
      // After if, "a * b" before anything but '=' multiplies.
      {"if (a * b) {", LK::Cpp, false, "if ( a *{BinaryOperator} b ) {"},
      {"if (a * b = c) {", LK::Cpp, false,
       "if ( a *{PointerOrReference} b ={BinaryOperator} c ) {"},
      // An all-caps annotation macro standing first.
      {"DEPRECATED(\"x\") void f();", LK::Cpp, true,
       "DEPRECATED ( \"x\" ){FunctionAnnotationRParen} void f{TrailingAnnotation}"
       " ( ) ;"},
      {"void f() const override;", LK::Cpp, true,
       "void f{StartOfName} ( ) const{TrailingAnnotation} "
       "override{TrailingAnnotation} ;"},
      {"x = @selector(a:b:);", LK::ObjC, false,
       "x ={BinaryOperator} @ selector ({ObjCMethodExpr} a{SelectorName} "
       ":{ObjCMethodExpr} b{SelectorName} :{ObjCMethodExpr} ){ObjCMethodExpr} "
       ";"},
      {"bool operator<(const A &a);", LK::Cpp, true,
       "bool operator <{OverloadedOperator} ({OverloadedOperatorLParen} const A "
       "&{PointerOrReference} a{StartOfName} ) ;"},
      {"void operator()(int);", LK::Cpp, true,
       "void operator ({OverloadedOperator} ){OverloadedOperator} "
       "({OverloadedOperatorLParen} int ) ;"},
  };
  checkTable(Cases, Roles);
}

TEST(TokenAnnotatorTest, JavaAndJavaScript) {
  static const Case Cases[] = {
      {"@Override public void f() {", LK::Java, true,
       "@ Override{LeadingJavaAnnotation} public void f{StartOfName} ( ) {"},
      {"@org.Foo(1) void f();", LK::Java, true,
       "@ org{LeadingJavaAnnotation} .{LeadingJavaAnnotation} "
       "Foo{LeadingJavaAnnotation} ( 1 ){LeadingJavaAnnotation} void "
       "f{StartOfName} ( ) ;"},
      {"@A @B void f();", LK::Java, true,
       "@ A{LeadingJavaAnnotation} @ B{LeadingJavaAnnotation} void "
       "f{StartOfName} ( ) ;"},
      {"x = (a) -> a;", LK::Java, false,
       "x ={BinaryOperator} ( a ) ->{LambdaArrow} a ;"},
      {"let x: number = 5;", LK::JavaScript, true,
       "let x{StartOfName} :{JsTypeColon} number ={BinaryOperator} 5 ;"},
      {"y = x!;", LK::JavaScript, false,
       "y ={BinaryOperator} x !{JsNonNullAssertion} ;"},
      {"type A = B | C;", LK::JavaScript, true,
       "type A{StartOfName} ={BinaryOperator} B |{JsTypeOperator} C ;"},
      {"x = a instanceof B;", LK::JavaScript, false,
       "x ={BinaryOperator} a instanceof{BinaryOperator} B ;"},
      {"f(a?, b);", LK::JavaScript, true,
       "f ( a ?{JsOptionalQuestion} , b ) ;"},
      {"x = a ?? b ? c : d;", LK::JavaScript, false,
       "x ={BinaryOperator} a ??{BinaryOperator} b ?{ConditionalExpr} c "
       ":{ConditionalExpr} d ;"},
      {"x = a ?? b;", LK::CSharp, false,
       "x ={BinaryOperator} a ??{BinaryOperator} b ;"},
      {"x = {a: 1};", LK::JavaScript, false,
       "x ={BinaryOperator} {{DictLiteral} a{SelectorName} :{DictLiteral} 1 } "
       ";"},
  };
  checkTable(Cases, Roles);
}

// In the include, mark and error lines the first token after the keyword is annotated normally and
// those behind it become ImplicitStringLiteral, so free text is not read as an expression.
// Conditions and macro bodies do get expression roles, as the '<' of "#if a < b" and the '*' of
// the macro show.
TEST(TokenAnnotatorTest, DirectivesAndImports) {
  static const Case Cases[] = {
      {"#include <vector>", LK::Cpp, false,
       "# include <{BinaryOperator} vector{ImplicitStringLiteral} "
       ">{ImplicitStringLiteral}"},
      {"#pragma mark - Hello world", LK::Cpp, false,
       "# pragma mark -{BinaryOperator} Hello{ImplicitStringLiteral} "
       "world{ImplicitStringLiteral}"},
      {"#error a b c", LK::Cpp, false,
       "# error a b{ImplicitStringLiteral} c{ImplicitStringLiteral}"},
      {"#if a < b", LK::Cpp, false, "# if a <{BinaryOperator} b"},
      {"#define F(x) x * 2", LK::Cpp, false,
       "# define F ( x ) x *{BinaryOperator} 2"},
  };
  checkTable(Cases, Roles);
}

TEST(TokenAnnotatorTest, LineTypes) {
  // Like Case, but with the name of the line's type as the expected value, since the tokens do not
  // matter here.
  struct Row {
    const char *Code;
    LK Language;
    bool MustBeDeclaration;
    const char *Type;
  };
  // Several rows differ from a neighbour in one point that flips the type: "package a.b;" is an
  // import in Java but not in C++, "export {a}" needs its "from", and "option" needs a name after
  // it. The Invalid rows either close a bracket that is not open, close the wrong kind, or leave
  // one open.
  static const Row Rows[] = {
      {"int x;", LK::Cpp, true, "Other"},
      {"virtual void f();", LK::Cpp, true, "VirtualFunctionDecl"},
      {"#define X 1", LK::Cpp, false, "PreprocessorDirective"},
      {"#include \"a.h\"", LK::Cpp, false, "Import"},
      {"#include <a.h>", LK::Cpp, false, "Import"},
      {"# 5 \"a.c\"", LK::Cpp, false, "PreprocessorDirective"},
      {"#", LK::Cpp, false, "PreprocessorDirective"},
      {"import foo;", LK::Cpp, true, "Import"},
      {"import \"a.proto\";", LK::Proto, true, "Import"},
      {"package a.b;", LK::Java, true, "Import"},
      {"package a.b;", LK::Cpp, true, "Other"},
      {"import {a} from 'b';", LK::JavaScript, true, "Import"},
      {"export {a} from 'b';", LK::JavaScript, true, "Import"},
      {"export {a};", LK::JavaScript, true, "Other"},
      {"x = goog.require('a');", LK::JavaScript, true, "Import"},
      {"option java_package = \"a\";", LK::Proto, true, "Import"},
      {"option = 1;", LK::Proto, true, "Other"},
      {"<vector>", LK::Cpp, false, "Import"},
      {"@interface Foo", LK::ObjC, true, "ObjCDecl"},
      {"@property int x;", LK::ObjC, true, "ObjCProperty"},
      {"- (void)foo;", LK::ObjC, true, "ObjCMethodDecl"},
      {"- (void)foo:(int)a bar:(int)b;", LK::ObjC, true, "ObjCMethodDecl"},
      // Brackets must match; a line may start with the '}' of a block.
      {"}", LK::Cpp, false, "Other"},
      {"} else {", LK::Cpp, false, "Other"},
      {"a);", LK::Cpp, false, "Invalid"},
      {"f(a];", LK::Cpp, false, "Invalid"},
      {"f(a;", LK::Cpp, false, "Invalid"},
      {"x = a[1;", LK::Cpp, false, "Invalid"},
      {"a } b;", LK::Cpp, false, "Invalid"},
      // A for loop without its '(' pairs no other token with the ')'.
      {"for a + b) {", LK::Cpp, false, "Invalid"},
      {"for", LK::Cpp, false, "Invalid"},
      // The null-coalescing operator is no conditional: the bracket around
      // it still closes.
      {"f(a ?? b);", LK::JavaScript, false, "Other"},
      {"x = y[a ?? b];", LK::JavaScript, false, "Other"},
      {"z = {a: b ?? c};", LK::JavaScript, false, "Other"},
      {"f(a ?? b);", LK::CSharp, false, "Other"},
      {"f(a ? b : c);", LK::JavaScript, false, "Other"},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Code);
    EXPECT_EQ(R.Type, lineTypeOf(R.Code, R.Language, R.MustBeDeclaration));
  }
  // Proto options are imports only at the top level.
  EXPECT_EQ("Other", lineTypeOf("option a = 1;", LK::Proto, true, 1));
}

// Pins the numbers behind "@nesting.binding" and "~index". Token indices start at 0: in "f(a,
// g(b));" the outer '(' is token 1 and its partner token 8, so they print "~8" and "~1".
TEST(TokenAnnotatorTest, LevelsAndMatchingBrackets) {
  // Binding strength starts at 1 and grows with each bracket: a parenthesis or brace adds 1,
  // giving 2 for a and 3 for the doubly nested b. A subscript adds 10, hence 11 for i, and a
  // template list 12, hence 13 for int. The closing bracket has the values of the inside, the
  // opening one those of the outside.
  static const Case Cases[] = {
      {"f(a, g(b));", LK::Cpp, false,
       "f ({~8} a{@1.2} ,{@1.2} g{@1.2} ({@1.2,~7} b{@2.3} ){@2.3,~5} "
       "){@1.2,~1} ;"},
      // Subscripts bind by 10, template arguments by 12.
      {"x = a[i];", LK::Cpp, false, "x = a [{~5} i{@1.11} ]{@1.11,~3} ;"},
      {"std::vector<int> v;", LK::Cpp, true,
       "std :: vector <{~5} int{@1.13} >{@1.13,~3} v ;"},
      {"x = {1, {2}};", LK::Cpp, false,
       "x = {{~8} 1{@1.2} ,{@1.2} {{@1.2,~7} 2{@2.3} }{@2.3,~5} }{@1.2,~2} ;"},
  };
  // The parts are bit flags. With the roles left out, the '=' and the names print bare and the
  // rows show the numbers alone.
  checkTable(Cases, Levels | Matching);
}

// The one table with everything printed, which shows the fake parentheses. The number after '('
// belongs to the operator of the group, 2 for the assignment and 13 for the addition, while the
// number after ')' is a count: ")2" on the token 1 closes both groups there.
TEST(TokenAnnotatorTest, WholeTokenDump) {
  static const Case Cases[] = {
      {"int *p = f(a) + 1;", LK::Cpp, true,
       "int{(2} *{PointerOrReference} p{StartOfName} ={BinaryOperator} "
       "f{(13} ({~7} a{@1.2} ){@1.2,~5} +{BinaryOperator} 1{)2} ;"},
  };
  checkTable(Cases, All);
}

TEST(TokenAnnotatorTest, BracketCountsAndDeclarations) {
  AnnotatedText Call("f(a, b, c);", getOXILStyle(LK::Cpp));
  // Two commas make three parameters. Call[1] is the '(' and Call[5] the second comma, so
  // lastComma must point at that very token and not at the first comma at index 3.
  EXPECT_EQ(3u, Call[1].ParameterCount);
  // Stops the test here if the bracket has no role object, because the next line dereferences it.
  ASSERT_TRUE(Call[1].Role);
  EXPECT_EQ(&Call[5], Call[1].Role->lastComma());

  // Brackets inside a failed template argument list are passed again.
  AnnotatedText Again("x = a < f(b, c);", getOXILStyle(LK::Cpp));
  // The '<' is first tried as a template opener, so "f(b, c)" is read once in that attempt and
  // again as part of a comparison. One comma means 2 parameters; a count kept from the first pass
  // would come out higher.
  EXPECT_EQ(2u, Again[5].ParameterCount);
  EXPECT_EQ(TokenType::BinaryOperator, Again[3].Type);

  AnnotatedText Empty("f();", getOXILStyle(LK::Cpp));
  // An empty pair counts 0, so the count is not simply the number of commas plus one.
  EXPECT_EQ(0u, Empty[1].ParameterCount);

  // Shared by the declarations below. The statements and markers between them use the default
  // setup, which keeps the contrast between "void f(int a);" and the call "f(a);".
  LineSetup Decl;
  Decl.MustBeDeclaration = true;
  AnnotatedText Multi("int a, b;", getOXILStyle(LK::Cpp), Decl);
  EXPECT_TRUE(Multi.line().IsMultiVariableDeclStmt);
  // The first name is marked although the comma that proves there are several variables comes
  // after it.
  EXPECT_TRUE(Multi[1].PartOfMultiVariableDeclStmt);
  AnnotatedText Single("int a;", getOXILStyle(LK::Cpp), Decl);
  EXPECT_FALSE(Single.line().IsMultiVariableDeclStmt);

  AnnotatedText Function("void f(int a);", getOXILStyle(LK::Cpp), Decl);
  EXPECT_TRUE(Function.line().MightBeFunctionDecl);
  AnnotatedText Statement("f(a);", getOXILStyle(LK::Cpp));
  EXPECT_FALSE(Statement.line().MightBeFunctionDecl);

  AnnotatedText Template("template <class T> void f();",
                         getOXILStyle(LK::Cpp), Decl);
  // Token 4 is the '>' that ends the template header; what follows it is the declaration itself.
  EXPECT_TRUE(Template[4].ClosesTemplateDeclaration);

  // The first token gets its space and the break allowed by a forced one.
  EXPECT_EQ(1u, Statement[0].SpacesRequiredBefore);
  EXPECT_FALSE(Statement[0].CanBreakBefore);

  // A line marker's number keeps its space.
  AnnotatedText Marker("# 5 \"a.c\"", getOXILStyle(LK::Cpp));
  EXPECT_EQ(1u, Marker[1].SpacesRequiredBefore);
}

// The tokens are x 0, = 1, [ 2, a 3, bb 4, : 5, c 6, ccc 7, : 8, d 9, e 10, : 11, f 12. The data
// for the whole message is kept on its first selector part, at index 4.
TEST(TokenAnnotatorTest, ObjCSelectorData) {
  AnnotatedText Message("x = [a bb:c ccc:d e:f];", getOXILStyle(LK::ObjC));
  // x = [ a bb : c ccc : d e : f ] ;
  const FormatToken &First = Message[4];
  // Guards the hard-coded indices: if the lexer split the line differently, the checks below would
  // look at the wrong tokens.
  ASSERT_EQ("bb", First.TokenText);
  // The parts are bb, ccc and e. Of the later two, ccc is the longest with 3 characters.
  EXPECT_EQ(3u, First.ObjCSelectorNameParts);
  // The first part does not count towards the longest.
  EXPECT_EQ(3u, First.LongestObjCSelectorName);
  // Each selector part carries its own position, counted from 0, and the '[' holds the total of 3.
  // There is no comma in the message, so the parameters are counted by its selector parts.
  EXPECT_EQ(0u, Message[4].ParameterIndex);
  EXPECT_EQ(1u, Message[7].ParameterIndex);
  EXPECT_EQ(2u, Message[10].ParameterIndex);
  EXPECT_EQ(3u, Message[2].ParameterCount);
}

TEST(TokenAnnotatorTest, UnterminatedBlockCommentKeepsItsText) {
  // The lexer keeps such text as it is; a comment token that lacks its end
  // is turned into an unknown token.
  AnnotatedText Text("x; /* abc */", getOXILStyle(LK::Cpp));
  Text[2].TokenText = Text[2].TokenText.drop_back(3);
  Text.reannotate();
  // Both the kind and the role must change while the text stays whole. The closed comment and the
  // line comment below show that the rule leaves complete comments alone.
  EXPECT_TRUE(Text[2].is(tok::unknown));
  EXPECT_EQ("/* abc", Text[2].TokenText);
  EXPECT_EQ(TokenType::Unknown, Text[2].Type);
  AnnotatedText Closed("x; /* abc */", getOXILStyle(LK::Cpp));
  EXPECT_EQ(TokenType::BlockComment, Closed[2].Type);
  AnnotatedText Line("x; // abc", getOXILStyle(LK::Cpp));
  EXPECT_EQ(TokenType::LineComment, Line[2].Type);
}

// Lines nested deeper than 50 brackets are left alone.
TEST(TokenAnnotatorTest, NestingLimit) {
  // Builds a balanced line, for example "x = ((a));" for a depth of 2. As each bracket has its
  // partner, depth is the one thing that can make the line invalid, and 50 against 51 fixes the
  // exact limit.
  auto nested = [](unsigned Depth) {
    return "x = " + std::string(Depth, '(') + "a" + std::string(Depth, ')') +
           ";";
  };
  EXPECT_EQ("Other", lineTypeOf(nested(50), LK::Cpp));
  EXPECT_EQ("Invalid", lineTypeOf(nested(51), LK::Cpp));
}

// Comparisons inside a braced list are tried as template openers at ever
// deeper levels before each fails; the line is still valid.
TEST(TokenAnnotatorTest, ManyComparisonsInABracedList) {
  // Produces "bool t[] = {a0 < b0, a1 < b1, ...};" with 60 comparisons and 59 commas. No '>'
  // occurs, so each attempt to read a '<' as a template opener must fail.
  std::string Code = "bool t[] = {";
  for (unsigned I = 0; I < 60; ++I)
    Code += (I ? ", a" : "a") + std::to_string(I) + " < b" + std::to_string(I);
  Code += "};";
  LineSetup Setup;
  // The setup asks for a braced list directly; ManyComparisonsThroughTheParser sends the same text
  // through the parser, which gives the brace its kind itself.
  Setup.BracedInit = true;
  AnnotatedText Text(Code, getOXILStyle(LK::Cpp), Setup);
  EXPECT_EQ(LineType::Other, Text.line().Type);
  // Counts the '<' tokens visited, so that the checks in the loop cannot pass by finding none.
  unsigned Less = 0;
  for (const FormatToken *Tok = Text.line().First; Tok; Tok = Tok->Next) {
    if (Tok->is(tok::less)) {
      ++Less;
      EXPECT_EQ(TokenType::BinaryOperator, Tok->Type);
      // Just the brace may count. A failed template attempt that did not take back its level would
      // leave later tokens deeper than 1.
      EXPECT_EQ(1u, Tok->NestingLevel);
    }
  }
  // The check after this one reads token 5, the '{' behind "bool t [ ] =". Its 59 commas give 60
  // parameters, and commas counted again in repeated passes would raise that number.
  EXPECT_EQ(60u, Less);
  // The brace counts each comma once, however often it was passed.
  EXPECT_EQ(60u, Text[5].ParameterCount);
}

// Bracket recursion is bounded: deep input is invalid, not a crash.
TEST(TokenAnnotatorTest, DeepNestingDoesNotExhaustTheStack) {
  // Each bracket kind is tried on its own, since each may recurse through a different path. A
  // missing bound would show as a crash of the whole test program and not as a failed comparison.
  EXPECT_EQ("Invalid",
            lineTypeOf("x = " + std::string(200000, '('), LK::Cpp));
  EXPECT_EQ("Invalid", lineTypeOf("x = " + std::string(200000, '['), LK::Cpp));
  EXPECT_EQ("Invalid", lineTypeOf("x = " + std::string(200000, '{'), LK::Cpp));
  // Here the line must stay valid: with no '>' the 5000 signs are all comparisons. The length also
  // guards the running time, because reading the rest twice for each failed opener would double
  // the work with every further '<'.
  std::string Angles = "x = a";
  for (unsigned I = 0; I < 5000; ++I)
    Angles += " < a";
  EXPECT_EQ("Other", lineTypeOf(Angles + ";", LK::Cpp));
  // No ':' follows, so each '?' waits for a partner that does not come. This covers nesting that
  // arises without any bracket.
  std::string Questions = "x = a";
  for (unsigned I = 0; I < 100000; ++I)
    Questions += " ? a";
  EXPECT_EQ("Invalid", lineTypeOf(Questions + ";", LK::Cpp));
}

// A line annotated twice (every parsing run annotates it again) ends with
// the same annotation.
TEST(TokenAnnotatorTest, AnnotatingAgainGivesTheSameResult) {
  LineSetup Decl;
  Decl.MustBeDeclaration = true;
  AnnotatedText Text("int *p = f(a, b) + (int)c;", getOXILStyle(LK::Cpp), Decl);
  std::string First = Text.dump(All);
  // Kept apart from the dump, which does not print parameter counts. Token 5 is the '(' of "f(a,
  // b)", so the value is 2 both times unless a second run adds to the first.
  unsigned Params = Text[5].ParameterCount;
  // Runs over tokens that still hold the first result. Fields that are added to, such as the fake
  // parentheses, have to be cleared at the start of a run or the dumps would differ.
  Text.reannotate();
  EXPECT_EQ(First, Text.dump(All));
  EXPECT_EQ(Params, Text[5].ParameterCount);

  // An import line is typed after its first tokens; the expression marks
  // of the tokens never passed must not add up either.
  AnnotatedText Import("import a.b;", getOXILStyle(LK::Cpp), Decl);
  std::string Once = Import.dump(All);
  Import.reannotate();
  EXPECT_EQ(Once, Import.dump(All));
}

TEST(TokenAnnotatorTest, Predicates) {
  // The words form no valid statement; the line serves to obtain one token of each kind. The first
  // six may stand directly before a parenthesis, constexpr as in "if constexpr (x)", while "do" is
  // followed by its body.
  AnnotatedText Text("if for while switch constexpr catch do", getOXILStyle(LK::Cpp));
  for (unsigned I = 0; I < 6; ++I)
    EXPECT_TRUE(isKeywordWithCondition(Text[I])) << I;
  EXPECT_FALSE(isKeywordWithCondition(Text[6]));

  AnnotatedText Braces("{ }", getOXILStyle(LK::Cpp));
  // The brace's kind and role are set by hand from here on, so the predicate is tested apart from
  // what the annotator would choose.
  Braces[0].BlockKind = BraceBlockKind::Block;
  EXPECT_TRUE(isAllmanBrace(Braces[0]));
  Braces[0].Type = TokenType::LambdaLBrace;
  EXPECT_FALSE(isAllmanBrace(Braces[0]));
  // Clears the lambda role first. Otherwise the last check would pass because of that role and say
  // nothing about the braced list.
  Braces[0].Type = TokenType::Unknown;
  Braces[0].BlockKind = BraceBlockKind::BracedInit;
  EXPECT_FALSE(isAllmanBrace(Braces[0]));
}

} // namespace

namespace {

// The same rules over the lines the unwrapped-line parser makes, with the
// roles and brace kinds it gives.
TEST(TokenAnnotatorTest, LinesOfTheParser) {
  // Lines holds one string per annotated line, "Type: tokens". Child lines follow their parent,
  // indented by two spaces, and the list ends with a line that prints no tokens, "Other: ".
  struct Row {
    const char *Code;
    std::vector<std::string> Lines;
  };
  // The lambda row shows the split: the parent line keeps "{" and "}" side by side, and the return
  // statement follows as a child. In the conditional row "int y;" is absent because this run skips
  // the #else branch, though the directives themselves are still lines.
  const Row Rows[] = {
      // A lambda: its body is a child line of the '{'.
      {"auto f = [](int a) { return a * 2; };\n",
       {"Other: auto f{StartOfName} ={BinaryOperator} [{LambdaLSquare} "
        "]{@1.2} ( int{@1.2} a{StartOfName,@1.2} ){@1.2} {{LambdaLBrace} "
        "}{@1.2} ;",
        "  Other: return a *{BinaryOperator} 2 ;", "Other: "}},
      {"void f() {\n  int *p = &x;\n  if (a < b && c > d)\n    g(a, b);\n}\n",
       {"Other: void f{StartOfName} ( ){@1.2} {{FunctionLBrace}",
        "Other: int *{PointerOrReference} p{StartOfName} ={BinaryOperator} "
        "&{UnaryOperator} x ;",
        "Other: if ( a{@1.2} <{BinaryOperator,@1.2} b{@1.2} "
        "&&{BinaryOperator,@1.2} c{@1.2} >{BinaryOperator,@1.2} d{@1.2} "
        "){@1.2}",
        "Other: g ( a{@1.2} ,{@1.2} b{@1.2} ){@1.2} ;", "Other: }",
        "Other: "}},
      {"struct A { int a : 3; };\n",
       {"Other: struct A {", "Other: int a{StartOfName} :{BitFieldColon} 3 ;",
        "Other: } ;", "Other: "}},
      // The first run takes the first branch of each conditional.
      {"#include <a.h>\n#if A\nint x;\n#else\nint y;\n#endif\n",
       {"Import: # include <{BinaryOperator} a{ImplicitStringLiteral} "
        ".{ImplicitStringLiteral} h{ImplicitStringLiteral} "
        ">{ImplicitStringLiteral}",
        "PreprocessorDirective: # if A", "Other: int x{StartOfName} ;",
        "PreprocessorDirective: # else", "PreprocessorDirective: # endif",
        "Other: "}},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Code);
    // Levels are printed as well, but matching brackets and fake parentheses are not, which keeps
    // the expected lines readable.
    EXPECT_EQ(R.Lines, parsedDump(R.Code, getOXILStyle(LK::Cpp), Roles | Levels));
  }
}

// Sixty comparisons in one braced list: valid, every '<' a comparison.
TEST(TokenAnnotatorTest, ManyComparisonsThroughTheParser) {
  std::string Code = "bool t[] = {";
  for (unsigned I = 0; I < 60; ++I)
    Code += (I ? ", a" : "a") + std::to_string(I) + " < b" + std::to_string(I);
  Code += "};\n";
  std::vector<std::string> Lines = parsedDump(Code, getOXILStyle(LK::Cpp), Roles);
  // One line for the declaration and the empty last one. The test must stop if this fails, as
  // Lines[0] is read next.
  ASSERT_EQ(2u, Lines.size());
  // A result of 0 from find means that the line starts with this text, so the first two
  // comparisons are spelled out without writing all 60.
  EXPECT_EQ(0u, Lines[0].find("Other: bool t{StartOfName} "
                              "[{ArraySubscriptLSquare} ] ={BinaryOperator} { "
                              "a0 <{BinaryOperator} b0 , a1 <{BinaryOperator} "))
      << Lines[0];
  // Covers the remaining comparisons: no '<' anywhere in the line may have been taken for a
  // template opener.
  EXPECT_EQ(std::string::npos, Lines[0].find("TemplateOpener"));
}

TEST(TokenAnnotatorTest, DeepNestingThroughTheParser) {
  // With 0 for the parts, the dump holds the line types and the bare tokens. The prefix "Invalid:
  // " is all that is compared, as printing 200000 expected brackets would serve nothing.
  std::vector<std::string> Lines = parsedDump(
      "x = " + std::string(200000, '(') + ";\n", getOXILStyle(LK::Cpp), 0);
  ASSERT_FALSE(Lines.empty());
  EXPECT_EQ(0u, Lines[0].find("Invalid: "));
}

} // namespace

namespace {

// Random token soup in every language: annotation ends, a second
// annotation (the next parsing run) gives the same result, matched brackets
// point to each other, and the fake parentheses never close more than they
// opened.
TEST(TokenAnnotatorTest, RandomLines) {
  // Words are joined by spaces, so the lexer sees them apart. The list has a block comment but no
  // line comment, which would swallow the rest of its line.
  static const char *const Words[] = {
      "(", ")", "[", "]", "{", "}", "<", ">", "<<", ">>", "*", "&", "&&",
      "+", "-", "++", "!", "~", "^", "?", ":", "::", ";", ",", ".", "->",
      "=", "==", "|", "||", "@", "#", "a", "b", "Foo", "MACRO", "in", "if",
      "for", "while", "return", "template", "operator", "const", "auto",
      "int", "void", "new", "decltype", "class", "public", "case", "1", "2",
      "\"s\"", "'c'", "/* c */", "selector", "interface", "property",
      "function", "import", "export", "type", "instanceof", "goog"};
  static const LK Languages[] = {LK::Cpp,   LK::ObjC,  LK::Java,
                                 LK::JavaScript, LK::CSharp, LK::Proto,
                                 LK::TextProto};
  // A fixed seed makes the lines the same in each run, so a failure can be repeated. Adding a word
  // or a call of random changes the lines that follow.
  unsigned Seed = 12345;
  // Captures Seed by reference so that its state advances from call to call. Unsigned arithmetic
  // wraps by definition, and the shift drops the low bits, which repeat quickly in such a
  // generator. With 32 bits, 12345 becomes 3554416254, whose upper half 54236 gives 20 for N = 24.
  auto random = [&Seed](unsigned N) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 16) % N;
  };
  for (unsigned Round = 0; Round < 3000; ++Round) {
    std::string Code;
    // From 1 to 24 words, so no line is empty. The first one has 1 + 20 = 21.
    unsigned Length = 1 + random(24);
    for (unsigned I = 0; I < Length; ++I)
      Code += std::string(I ? " " : "") + Words[random(std::size(Words))];
    LK Language = Languages[random(std::size(Languages))];
    LineSetup Setup;
    Setup.MustBeDeclaration = random(2);
    // Prints the text and the number of the language, which together with the declaration flag are
    // what is needed to write the case down as a test of its own.
    SCOPED_TRACE(Code + " (language " + std::to_string(int(Language)) + ")");
    AnnotatedText Text(Code, getOXILStyle(Language), Setup);
    // Several runs come from conditional directives, which the C family
    // has. (Elsewhere some roles the first annotation gives are read again:
    // Java's lambda arrow before it is passed, JavaScript's non-null rule
    // of the token ahead.)
    if (Language == LK::Cpp || Language == LK::ObjC ||
        Language == LK::CSharp) {
      // The second annotation works on the result of the first, so a difference means that some
      // field was read before it was set anew.
      std::string First = Text.dump(All);
      Text.reannotate();
      ASSERT_EQ(First, Text.dump(All));
    }

    // Running balance of the fake parentheses opened and not yet closed.
    int Open = 0;
    for (const FormatToken *Tok = Text.line().First; Tok; Tok = Tok->Next) {
      // Null on a bracket without a partner, which is common in random input. Where it is set,
      // following it twice must lead back to the same token.
      if (Tok->MatchingParen) {
        ASSERT_EQ(Tok, Tok->MatchingParen->MatchingParen);
      }
      // Opening ones are added before closing ones are taken off, since one token may do both. In
      // the line of WholeTokenDump the balance goes to 1 at int, to 2 at f and back to 0 at the
      // token 1.
      Open += Tok->FakeLParens.size();
      Open -= Tok->FakeRParens;
      ASSERT_GE(Open, 0);
    }
  }
}

} // namespace
