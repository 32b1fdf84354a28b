//===- MacroExpansionTest.cpp - Definitions and expansions, end to end ----===//
//
// Each row preprocesses a main file to its end and compares the spelled
// tokens and the diagnostics' texts.
//
//===----------------------------------------------------------------------===//

#include "LexerTestSupport.h"
#include "PreprocessorFixture.h"

#include "gtest/gtest.h"

using namespace quorl;
using namespace quorl::pptest;
using namespace quorl::lextest;

namespace {

using Row = PPRow;

// The output string shows where tokens stood: a token that starts a line prints after a line
// break, and one with blanks before it prints after a single blank. In the row with an empty body
// at line start, E vanishes and x still begins its line. In the row with P, the + takes over the
// line start that P held.
TEST(MacroExpansionTest, Basics) {
  // A row holds its name, the input, the spelled output and the diagnostics' texts. Each message
  // ends in a line break, its notes follow it, and an empty last string demands silence. The
  // nested row needs repeated rescans: A gives B, B gives C, and C gives 7.
  static const Row Rows[] = {
      {"plain", "int x;\n", "int x;", ""},
      {"object-like", "#define N 42\nint a = N;\n", "int a = 42;", ""},
      {"function-like", "#define F(a, b) a + b\nF(1, 2)\n", "1 + 2", ""},
      {"nested", "#define A B\n#define B C\n#define C 7\nA\n", "7", ""},
      {"name without call", "#define F(x) x\nF + F(1)\n", "F + 1", ""},
      {"call across lines", "#define F(x) [x]\nF\n(\n1\n)\n", "[1]", ""},
      {"nested parens keep commas", "#define F(x) <x>\nF((a, b))\n",
       "<(a, b)>", ""},
      {"empty body", "#define E\na E b\n", "a b", ""},
      {"empty body at line start", "#define E\nE x\ny\n", "x\ny", ""},
      {"line start passes to expansion", "#define P + q\nx\nP\n", "x\n+ q",
       ""},
      {"null directive", "#\nx\n", "x", ""},
      {"undef", "#define X 1\n#undef X\nX\n", "X", ""},
      {"undef of nothing", "#undef Q\nQ\n", "Q", ""},
      {"redefinition wins", "#define X 1\n#define X 2\nX\n", "2",
       "X macro redefined\nprevious definition is here\n"},
      {"identical redefinition", "#define X (1 + 2)\n#define X (1 + 2)\nX\n",
       "(1 + 2)", ""},
      {"redefinition with other blanks", "#define X (1+2)\n#define X (1 + 2)\n",
       "", "X macro redefined\nprevious definition is here\n"},
      {"invalid directive", "#frobnicate x\ny\n", "y",
       "invalid preprocessing directive\n"},
      {"extra tokens after undef", "#define X\n#undef X Y\nX\n", "X",
       "extra tokens at end of #undef directive\n"},
  };
  // ROWS supplies two arguments, the array and its length, so a new row needs no count to be
  // changed.
  runRows(ROWS(Rows), CXX17);
}

// The fixture is built by hand because the diagnostics engine has to be set up before
// preprocessing, and the row tables have no column for that.
TEST(MacroExpansionTest, RedefinitionIsAPlainWarning) {
  // Not an extension: it stays a warning when extensions are errors, and
  // silencing extensions does not hide it.
  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17);
  // The two settings pull opposite ways, one raising extensions to errors and the other hiding
  // them. A message classed as an extension would come out as an error or be missing.
  F.Diags.setExtensionHandlingBehavior(diag::Severity::Error);
  F.Diags.IncrementAllExtensionsSilenced();
  EXPECT_EQ("2", F.preprocess("#define X 1\n#define X 2\nX\n"));
  // The warning and its note make two records. The assertion stops the test before Recorded[0] is
  // read from an empty list.
  ASSERT_EQ(2u, F.Recorded.size());
  EXPECT_EQ("X macro redefined", F.Recorded[0].Message);
  EXPECT_EQ(DiagnosticsEngine::Warning, F.Recorded[0].Level);
}

// Arguments are expanded first, except next to # or ##, then substituted, and the result is
// rescanned together with the tokens after the call. So F(N) gives [5] while CAT(N, 1) gives N1,
// and g(2) first becomes f, which then picks up (2) and yields 2 + 1. A name met during its own
// expansion is left alone, which ends f(2) at 2*f(2).
TEST(MacroExpansionTest, StandardCases) {
  // Before a comma paste, omitting the variable argument differs from leaving it empty: V(1) loses
  // the comma and gives f(1), while V(1, ) keeps it and gives f(1,). __VA_OPT__ instead asks
  // whether the argument has tokens after expansion, so V(E) with an empty E yields []. A ## that
  // was itself made by pasting is an ordinary token and pastes nothing, as the hash_hash row
  // shows.
  static const Row Rows[] = {
      // A macro name met again inside its own expansion stays.
      {"recursion is not re-expanded", "#define X X + 1\nX\n", "X + 1", ""},
      {"mutual recursion", "#define A B\n#define B A\nA B\n", "A B", ""},
      {"self-named function", "#define f(a) a*f(a)\nf(2)\n", "2*f(2)", ""},
      {"rescan after substitution",
       "#define f(a) a + 1\n#define g f\ng(2)\n", "2 + 1", ""},
      {"argument pre-expanded", "#define N 5\n#define F(x) [x]\nF(N)\n",
       "[5]", ""},
      {"no pre-expansion next to ##",
       "#define N 5\n#define CAT(a, b) a ## b\nCAT(N, 1)\n", "N1", ""},
      {"stringizing", "#define S(x) #x\nS(a   b)\n", "\"a b\"", ""},
      {"stringizing a string", "#define S(x) #x\nS(\"a\\n\" 'b')\n",
       "\"\\\"a\\\\n\\\" 'b'\"", ""},
      {"stringizing nothing", "#define S(x) #x\nS()\n", "\"\"", ""},
      {"stringizing is not pre-expanded", "#define N 5\n#define S(x) #x\nS(N)\n",
       "\"N\"", ""},
      {"pasting identifiers", "#define CAT(a, b) a ## b\nCAT(x, y)\n", "xy",
       ""},
      {"pasted name expands", "#define xy 7\n#define CAT(a, b) a ## b\nCAT(x, y)\n",
       "7", ""},
      {"pasting punctuators", "#define CAT(a, b) a ## b\nCAT(+, =) CAT(<, <=)\n",
       "+= <<=", ""},
      {"pasting numbers", "#define CAT(a, b) a ## b\nCAT(1, 2)\n", "12", ""},
      {"invalid paste", "#define CAT(a, b) a ## b\nCAT(x, +)\n", "x+",
       "pasting formed 'x+', an invalid preprocessing token\n"},
      {"paste forming ##", "#define H # ## #\nH\n", "##", ""},
      {"empty arguments", "#define F(a, b) [a|b]\nF(,)\n", "[|]", ""},
      {"empty argument as placemarker",
       "#define CAT(a, b, c) a ## b ## c\nCAT(x, , z) CAT(, , z)\n", "xz z",
       ""},
      {"variadic", "#define V(...) f(__VA_ARGS__)\nV(1, 2, 3)\n", "f(1, 2, 3)",
       ""},
      {"variadic after fixed", "#define V(a, ...) a: __VA_ARGS__\nV(1, 2, 3)\n",
       "1: 2, 3", ""},
      {"named variadic", "#define V(args...) f(args)\nV(1, 2)\n", "f(1, 2)",
       ""},
      {"va_opt with arguments",
       "#define V(a, ...) f(a __VA_OPT__(,) __VA_ARGS__)\nV(1, 2)\n",
       "f(1 , 2)", ""},
      {"va_opt without arguments",
       "#define V(a, ...) f(a __VA_OPT__(,) __VA_ARGS__)\nV(1)\n", "f(1 )",
       ""},
      {"va_opt with an empty argument",
       "#define V(a, ...) f(a __VA_OPT__(,) __VA_ARGS__)\nV(1,)\n", "f(1 )",
       ""},
      {"va_opt after pre-expansion",
       "#define E\n#define V(...) [__VA_OPT__(x)]\nV(E) V(1)\n", "[] [x]", ""},
      {"stringized va_opt",
       "#define V(...) #__VA_OPT__(a b)\nV(1) V()\n", "\"a b\" \"\"", ""},
      {"pasted va_opt",
       "#define V(a, ...) a ## __VA_OPT__(b)\nV(x, 1) V(x)\n", "xb x", ""},
      {"gnu comma paste drops comma",
       "#define V(a, ...) f(a, ## __VA_ARGS__)\nV(1) V(1, 2) V(1, )\n",
       "f(1) f(1, 2) f(1,)", ""},
      {"the 6.10.3.5 example",
       "#define x 3\n#define f(a) f(x * (a))\n#undef x\n#define x 2\n"
       "#define g f\n#define z z[0]\n#define h g(~\n#define m(a) a(w)\n"
       "#define w 0,1\n#define t(a) a\n#define p() int\n#define q(x) x\n"
       "#define r(x,y) x ## y\n"
       "f(y+1) + f(f(z)) % t(t(g)(0) + t)(1);\n"
       "g(x+(3,4)-w) | h 5) & m\n(f)^m(m);\n"
       "p() i[q()] = { q(1), r(2,3), r(4,), r(,5), r(,) };\n",
       "f(2 * (y+1)) + f(2 * (f(2 * (z[0])))) % f(2 * (0)) + t(1);\n"
       "f(2 * (2+(3,4)-0,1)) | f(2 * (~ 5)) & f(2 * (0,1))^m(0,1);\n"
       "int i[] = { 1, 23, 4, 5, };",
       ""},
      {"the hash_hash example",
       "#define hash_hash # ## #\n#define mkstr(a) # a\n"
       "#define in_between(a) mkstr(a)\n#define join(c, d) in_between(c hash_hash d)\n"
       "join(x, y)\n",
       "\"x ## y\"", ""},
  };
  runRows(ROWS(Rows), CXX20);
}

// A bad definition ends with its own line even when a parenthesis is still open: after '#define
// F(a' the y on the next line is output, not read as a parameter. Not all rows are rejected. F()
// with an empty list is valid, and X+1 is reported but still defines X as +1.
TEST(MacroExpansionTest, DefinitionErrors) {
  // Every failed definition consumes its line and leaves the name as it
  // was; "y" after it shows that lexing goes on.
  static const Row Rows[] = {
      {"name missing", "#define\ny\n", "y", "macro name missing\n"},
      {"name not an identifier", "#define 3 x\ny\n", "y",
       "macro name must be an identifier\n"},
      {"defined", "#define defined\ny\n", "y",
       "'defined' cannot be used as a macro name\n"},
      {"paste at start", "#define X ## a\nX\n", "X",
       "'##' cannot appear at start of macro expansion\n"},
      {"paste at end", "#define X a ##\nX\n", "X",
       "'##' cannot appear at end of macro expansion\n"},
      {"dropped definition keeps the old one",
       "#define X 1\n#define X ## 2\nX\n", "1",
       "'##' cannot appear at start of macro expansion\n"},
      {"empty parameter list", "#define F() 1\nF()\n", "1", ""},
      {"comma before )", "#define F(a,) a\ny\n", "y",
       "expected identifier in macro parameter list\n"},
      {"unclosed list", "#define F(a\ny\n", "y",
       "expected comma in macro parameter list\n"},
      {"unclosed empty list", "#define F(\ny\n", "y",
       "missing ')' in macro parameter list\n"},
      {"ellipsis not last", "#define F(... a) a\ny\n", "y",
       "missing ')' in macro parameter list\n"},
      {"invalid parameter", "#define F(1) a\ny\n", "y",
       "invalid token in macro parameter list\n"},
      {"duplicate parameter", "#define F(a, a) a\ny\n", "y",
       "duplicate macro parameter name a\n"},
      {"no comma", "#define F(a b) a\ny\n", "y",
       "expected comma in macro parameter list\n"},
      {"# without parameter", "#define F(a) #b\ny\n", "y",
       "'#' is not followed by a macro parameter\n"},
      {"nested va_opt", "#define F(...) __VA_OPT__(__VA_OPT__())\ny\n", "y",
       "__VA_OPT__ cannot be nested within its own replacement tokens\n"},
      {"va_opt without (", "#define F(...) __VA_OPT__ x\ny\n", "y",
       "missing '(' following __VA_OPT__\n"},
      {"va_opt starting with ##", "#define F(...) __VA_OPT__(## x)\ny\n", "y",
       "'##' cannot appear at start of __VA_OPT__ argument\n"},
      {"va_opt ending with ##", "#define F(a, ...) __VA_OPT__(x ##)\ny\n", "y",
       "'##' cannot appear at end of __VA_OPT__ argument\n"},
      {"va_opt unclosed", "#define F(...) __VA_OPT__(x (y)\nz\n", "z",
       "missing ')' after ')'\nto match this '('\n"},
      {"__VA_ARGS__ outside a variadic macro", "#define F(a) __VA_ARGS__\ny\n",
       "y", "attempt to use a poisoned identifier\n"},
      {"__VA_ARGS__ in the source", "__VA_ARGS__\n", "__VA_ARGS__",
       "attempt to use a poisoned identifier\n"},
      {"no blank after the name", "#define X+1\nX\n", "+1",
       "ISO C99 requires whitespace after the macro name\n"},
  };
  runRows(ROWS(Rows), CXX20);

  // The '#define X+1' from the table above draws a different message in C89, where the character
  // after the name decides the wording: + makes a blank recommended, @ makes it required. Both
  // definitions are stored all the same, as the output shows.
  static const Row OldC[] = {
      {"blank recommended", "#define X+1\nX\n", "+1",
       "whitespace recommended after macro name\n"},
      {"blank required", "#define X@\nX\n", "@",
       "whitespace required after macro name\n"},
  };
  runRows(ROWS(OldC), C89);
}

// A call with the wrong number of arguments leaves the macro's name as an ordinary token and drops
// everything from ( to ), so F(a, b) y comes out as F y. An unterminated call leaves nothing, not
// even the name. F() counts as one empty argument for one parameter, whereas F(, ) counts as two.
TEST(MacroExpansionTest, CallErrors) {
  // Commas inside braces split arguments, so F(T{1, 2}) has two for one parameter. The repair
  // joins the braced pieces again and wraps them in parentheses, which gives [(T{1, 2})]. An
  // argument that begins with the brace is not repaired, and that call fails like the other
  // miscounts.
  static const Row Rows[] = {
      {"unterminated call", "#define F(a) a\nF(1, \n", "",
       "unterminated function-like macro invocation\nmacro F defined here\n"},
      {"too many", "#define F(a) a\nF(a, b) y\n", "F y",
       "too many arguments provided to function-like macro invocation\n"
       "macro F defined here\n"},
      {"too many, empty ones", "#define F(a) a\nF(, ) y\n", "F y",
       "too many arguments provided to function-like macro invocation\n"
       "macro F defined here\n"},
      {"too few", "#define F(a, b, c) a\nF(1) y\n", "F y",
       "too few arguments provided to function-like macro invocation\n"
       "macro F defined here\n"},
      {"one empty argument", "#define F(a) [a]\nF()\n", "[]", ""},
      {"variadic omitted", "#define F(a, ...) [a]\nF() F(1)\n", "[] [1]", ""},
      {"braced list at the start", "#define F(a) a\nF({1, 2}) y\n", "F y",
       "too many arguments provided to function-like macro invocation\n"
       "macro F defined here\n"
       "cannot use initializer list at the beginning of a macro argument\n"},
      {"braced list repaired", "#define F(a) [a]\nF(T{1, 2}) y\n",
       "[(T{1, 2})] y",
       "too many arguments provided to function-like macro invocation\n"
       "macro F defined here\n"
       "parentheses are required around macro argument containing braced "
       "initializer list\n"},
  };
  runRows(ROWS(Rows), CXX20);

  // "#@" is a Microsoft operator.
  static const Row Charize[] = {
      {"charize error", "#define C(a) #@a\nC(xy)\n", "' '",
       "invalid argument to convert to character\n"},
      {"charize", "#define C(a) #@a\nC(x) C(\\n)\n", "'x' '\\n'", ""},
      {"#@ without parameter", "#define F(a) #@b\ny\n", "y",
       "'#@' is not followed by a macro parameter\n"},
  };
  // The last argument switches on Microsoft extensions. Charizing takes a single character or an
  // escape sequence; xy is neither, so it is reported and leaves ' ' in the output.
  runRows(ROWS(Charize), CXX17, MS);
}

// These warnings stay silent unless enabled by ID, and all the listed ones are on for every row.
// That gives the silent row its point: X defined as X is recursive, yet the disabled-expansion
// warning must not appear.
TEST(MacroExpansionTest, OffByDefaultWarnings) {
  // The reserved-name row has four definitions and three reports. C++ reserves names that start
  // with an underscore and a capital, and names with a double underscore anywhere, so _X, __y and
  // a__b match while _z does not. The keyword row likewise has four definitions but a single
  // report.
  static const Row Rows[] = {
      {"disabled recursive function", "#define f(a) f\nf(1)\n", "f",
       "disabled expansion of recursive macro\n"},
      {"X defined as X is silent", "#define X X\nX\n", "X", ""},
      {"missing variadic argument", "#define F(a, ...) a\nF(1)\n", "1",
       "must specify at least one argument for '...' parameter of variadic "
       "macro\nmacro F defined here\n"},
      {"comma paste", "#define F(a, ...) f(a, ## __VA_ARGS__)\nF(1)\n", "f(1)",
       "token pasting of ',' and __VA_ARGS__ is a GNU extension\n"},
      {"keyword hidden", "#define register\n#define inline inline\n"
       "#define static\n#define const __const__\n", "",
       "keyword is hidden by macro definition\n"},
      {"reserved names", "#define _X 1\n#define __y 1\n#define _z 1\n"
       "#define a__b 1\n", "",
       "macro name is a reserved identifier\n"
       "macro name is a reserved identifier\n"
       "macro name is a reserved identifier\n"},
  };
  runRows(ROWS(Rows), CXX20, None,
          {diag::pp_disabled_macro_expansion, diag::ext_missing_varargs_arg,
           diag::ext_paste_comma, diag::warn_pp_macro_hides_keyword,
           diag::warn_pp_macro_is_reserved_id});

  // An unused definition is reported when it is lost, not just at the end of the file. Redefining
  // U therefore reports the first definition before the redefinition warning and the second one
  // after it, while #undef leaves one report.
  static const Row Unused[] = {
      {"unused macro", "#define U 1\n#define V 2\nV\n", "2",
       "macro is not used\n"},
      {"unused macro redefined", "#define U 1\n#define U 2\n", "",
       "macro is not used\nU macro redefined\nprevious definition is here\n"
       "macro is not used\n"},
      {"unused macro undefined", "#define U 1\n#undef U\n", "",
       "macro is not used\n"},
  };
  runRows(ROWS(Unused), CXX20, None, {diag::pp_macro_not_used});
}

// The directive runs while the arguments are still being collected, and they are expanded later,
// so Y in the same call already has its value and F gives [1].
TEST(MacroExpansionTest, DirectivesInsideArguments) {
  // The refused #include is dropped as a whole and collecting goes on to c, which keeps its line
  // start and so prints on a line of its own.
  static const Row Rows[] = {
      {"definition inside a call", "#define F(x) [x]\nF(\n#define Y 1\nY)\n",
       "[1]", ""},
      {"include inside a call", "#define F(x) [x]\nF(a\n#include <b.h>\nc)\n",
       "[a\nc]",
       "embedding a #include directive within macro arguments is not "
       "supported\nexpansion of macro F requested here\n"},
  };
  runRows(ROWS(Rows), CXX17);
}

TEST(MacroExpansionTest, LanguageModes) {
  {
    // Under Microsoft extensions a pasted "//" comments out the rest of
    // the line.
    static const Row Rows[] = {
        {"comment paste", "#define C / ## /\na C b c\nd\n", "a\nd", ""},
    };
    // The body / ## / pastes into // during expansion. Microsoft mode then drops b and c up to the
    // line end, and d on the next line survives.
    runRows(ROWS(Rows), CXX17, MS);
  }
  {
    // Assembler text keeps lines the preprocessor does not know, and "#"
    // before what is no parameter.
    static const Row Rows[] = {
        {"unknown directive kept", "#foo bar\nx\n", "#foo bar\nx", ""},
        {"invalid paste is quiet", "#define CAT(a, b) a ## b\nCAT(x, +)\n",
         "x+", ""},
        {"# before a non-parameter", "#define F(a) #b a\nF(1)\n", "#b 1", ""},
    };
    for (const Row &R : Rows) {
      SCOPED_TRACE(R.Name);
      // A fresh fixture for each row keeps macros and recorded diagnostics of one row out of the
      // next.
      PreprocessorFixture F;
      F.LangOpts = makeOptions(C99);
      F.LangOpts.AssemblerPreprocessing = true;
      EXPECT_EQ(R.Output, F.preprocess(R.Input));
      EXPECT_EQ(R.Diags, F.diagTexts());
    }
  }
  {
    // The alternative operator words cannot name macros.
    PreprocessorFixture F;
    F.LangOpts = makeOptions(CXX17);
    F.LangOpts.CxxOperatorWords = true;
    // The definition is reported but still takes effect, so the word on the second line expands to
    // 1.
    EXPECT_EQ("1", F.preprocess("#define and 1\nand\n"));
    EXPECT_EQ("C++ operator and (aka '&&') used as a macro name\n",
              F.diagTexts());
  }
}

} // namespace
