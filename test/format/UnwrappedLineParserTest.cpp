//===- UnwrappedLineParserTest.cpp - Logical lines, runs and bounds -------===//
//
// The parser is run on real lexer output and its lines are compared as a
// dump: one row per line with its level, a "PP" mark for directive lines and
// its tokens; child lines follow, indented, under the token that holds them
// ("{ > 1: ..."). With several runs each run is headed "run N:". The line
// holding only the end-of-file token, which ends every run, is left out.
//
//===----------------------------------------------------------------------===//

#include "FormatTokenTestSupport.h"

#include "format/FormatStyle.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnalyzer.h"
#include "format/UnwrappedLineParser.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quorl;
using namespace quorl::format;
using LK = FormatStyle::LanguageKind;

namespace {

using Collector = tokentest::LineCollector;

// One input lexed and parsed; the tokens live as long as this does.
struct Parsed {
  // Builds the style, lexes the code and parses it once, all in the constructor. The parser itself
  // is a local that dies here; what stays for the tests are the lines in Result, the run count,
  // and the marks the parser left on the tokens.
  Parsed(LK Language, const std::string &Code,
         const std::function<void(FormatStyle &)> &Tweak = nullptr)
      : Style(getOXILStyle(Language)),
        Env(Code, "input", oxil::ArrayRef<tooling::Range>()) {
    // Has to come before the lexer and the parser are built, since both are handed Style. A
    // std::function made from nullptr is empty and tests false, so cases without a tweak run under
    // the plain base style.
    if (Tweak)
      Tweak(Style);
    Lexer = std::make_unique<FormatTokenLexer>(Env.getSourceManager(),
                                               Env.getFileID(), 0, Style,
                                               encoding::Encoding::UTF8);
    Tokens = Lexer->lex();
    UnwrappedLineParser Parser(Style, Lexer->getKeywords(), 0, Tokens,
                               Result);
    Parser.parse();
    // Read out now because Parser goes out of scope with the constructor. The tests on the run cap
    // compare this number with the number of runs collected.
    RunCount = Parser.getRunCount();
    // With the extra entry gone, runs() holds one entry per finished run. dump() depends on that:
    // it prints "run N:" headings as soon as there are two entries, so a leftover one would put a
    // heading on every single-run case.
    Result.Runs.pop_back(); // the empty run after the last finishRun
  }

  const std::vector<std::vector<UnwrappedLine>> &runs() const {
    return Result.Runs;
  }

  // Style and Env are declared before Lexer, and members are destroyed in reverse order, so both
  // outlive the lexer that was built from them. Keep this order when adding fields.
  FormatStyle Style;
  Environment Env;
  std::unique_ptr<FormatTokenLexer> Lexer;
  // The last entry is the end-of-file token, so the tests take Tokens[size() - 2] as the last
  // token that stands for text in the input.
  oxil::ArrayRef<FormatToken *> Tokens;
  Collector Result;
  unsigned RunCount = 0;
};

// Writes one line as a row and then recurses into its child lines. Parent is the token that holds
// the line, or null for a top-level line, in which case no "token > " prefix is written.
void dumpLine(const UnwrappedLine &Line, unsigned Depth,
              const FormatToken *Parent, std::string &Out) {
  // Indentation shows how deep the line hangs below other lines, which is separate from its Level.
  // The goog.scope case has both: its body is a child line at depth 1 but has Level 0, giving "  {
  // > 0: var x ;".
  Out.append(2 * Depth, ' ');
  if (Parent)
    Out += Parent->TokenText.str() + " > ";
  Out += std::to_string(Line.Level);
  if (Line.InPPDirective)
    Out += " PP";
  Out += ":";
  for (const UnwrappedLineNode &Node : Line.Tokens) {
    Out += ' ';
    // A visible marker makes an end-of-file token stand out when it shares a line with other
    // tokens, as it then stays in the dump and the comparison fails.
    Out += Node.Tok->is(tok::end_of_file) ? std::string("<eof>")
                                          : Node.Tok->TokenText.str();
  }
  Out += '\n';
  // Children come after the whole parent row, in token order, so the row of a lambda's line reads
  // "{ }" with nothing between the braces and the body follows below it. A lambda inside that body
  // is printed at depth 2.
  for (const UnwrappedLineNode &Node : Line.Tokens)
    for (const UnwrappedLine &Child : Node.Children)
      dumpLine(Child, Depth + 1, Node.Tok, Out);
}

// The token count matters as much as the kind: a line such as "b" followed by the end of file must
// not pass for the line that ends a run.
bool isEOFLine(const UnwrappedLine &Line) {
  return Line.Tokens.size() == 1 &&
         Line.Tokens.front().Tok->is(tok::end_of_file);
}

// Joins the rows of all runs into the text that the cases compare. Headings are written just when
// there is more than one run, which keeps the expected text of code without conditionals short.
std::string dump(const Parsed &P) {
  std::string Out;
  const auto &Runs = P.runs();
  for (size_t R = 0; R < Runs.size(); ++R) {
    if (Runs.size() > 1)
      Out += "run " + std::to_string(R) + ":\n";
    for (size_t I = 0; I < Runs[R].size(); ++I) {
      // Skips the end-of-file line at the very end of a run and nowhere else. One that turned up
      // earlier in a run would be printed and make the case fail.
      if (I + 1 == Runs[R].size() && isEOFLine(Runs[R][I]))
        continue;
      dumpLine(Runs[R][I], 0, nullptr, Out);
    }
  }
  return Out;
}

// Calls F on every token of every line, children included.
template <typename Range, typename Fn>
void forEachToken(const Range &Lines, const Fn &F) {
  // Visits a token, then everything in its child lines, then the next token of the same line, so a
  // lambda's body is seen between its braces. Range is a template parameter so that the same code
  // takes both the list of a run's lines and a node's Children, whatever container each one uses.
  for (const UnwrappedLine &Line : Lines)
    for (const UnwrappedLineNode &Node : Line.Tokens) {
      F(Node.Tok);
      forEachToken(Node.Children, F);
    }
}

// Calls F on every line, children included.
template <typename Range, typename Fn>
void forEachLine(const Range &Lines, const Fn &F) {
  // Visits a line before its children. The nesting test needs this walk because with braces the
  // longest line may be a child line, which a loop over the top level would not see.
  for (const UnwrappedLine &Line : Lines) {
    F(Line);
    for (const UnwrappedLineNode &Node : Line.Tokens)
      forEachLine(Node.Children, F);
  }
}

// Counts occurrences in lines, not distinct tokens: a token placed in two lines counts twice and
// one left out counts zero. Comparing the result with Tokens.size() therefore catches both a loss
// and a duplicate, as long as the two don't cancel out.
template <typename Range> size_t countTokens(const Range &Lines) {
  size_t N = 0;
  forEachToken(Lines, [&](const FormatToken *) { ++N; });
  return N;
}

// One input with the exact dump it must give. Expected has to follow dump() to the letter, with a
// space before each token and a newline after each row.
struct Case {
  const char *Name;
  LK Language;
  const char *Code;
  const char *Expected;
  // Changes the base style for this case alone, since each case gets a Parsed with its own Style.
  // The default lets most cases leave it out.
  std::function<void(FormatStyle &)> Tweak = nullptr;
};

// EXPECT_EQ doesn't stop the loop, so one wrong case still lets the others run, and the trace puts
// the case's name next to each failure.
void checkCases(const std::vector<Case> &Cases) {
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Parsed P(C.Language, C.Code, C.Tweak);
    EXPECT_EQ(dump(P), C.Expected) << "input:\n" << C.Code;
  }
}

//===----------------------------------------------------------------------===//
// Lines, levels and comments
//===----------------------------------------------------------------------===//

TEST(UnwrappedLineParserTest, CppStatementsAndBlocks) {
  // The digit at the start of a row is the level. A braced body leaves its "{" on the header's
  // row, while an unbraced one makes the header a row of its own, and in both the body goes one
  // level deeper: "1: if ( a )" is followed by "2: b ( ) ;". A stray "}" must not take the level
  // below 0, so "int a ;" after it still stands at 0.
  checkCases({
      {"declarations", LK::Cpp, "int a;\nint b;", "0: int a ;\n0: int b ;\n"},
      {"function body", LK::Cpp, "void f() {\n  return;\n}",
       "0: void f ( ) {\n1: return ;\n0: }\n"},
      {"declarators after a class body", LK::Cpp, "struct S {\n  int a;\n} s;",
       "0: struct S {\n1: int a ;\n0: } s ;\n"},
      {"stray closing brace", LK::Cpp, "}\nint a;", "0: }\n0: int a ;\n"},
      {"unbraced if and else", LK::Cpp,
       "void f() {\n  if (a)\n    b();\n  else\n    c();\n}",
       "0: void f ( ) {\n1: if ( a )\n2: b ( ) ;\n1: else\n2: c ( ) ;\n0: }\n"},
      {"else-if chain", LK::Cpp, "if (a) {\n} else if (b) {\n} else {\n}",
       "0: if ( a ) {\n0: } else if ( b ) {\n0: } else {\n0: }\n"},
      {"braced do-while", LK::Cpp, "do {\n  x();\n} while (y);",
       "0: do {\n1: x ( ) ;\n0: } while ( y ) ;\n"},
      {"braced do-while, indented braces", LK::Cpp,
       "do {\n  x();\n} while (y);",
       "0: do\n1: {\n2: x ( ) ;\n1: }\n0: while ( y ) ;\n",
       [](FormatStyle &S) {
         // The two settings work together. Always moves the brace to a row of its own, and
         // IndentBraces raises that row to level 1, which pushes the body to level 2. The "while"
         // then goes back to level 0 on its own row instead of following the "}".
         S.BraceWrapping.IndentBraces = true;
         S.BraceWrapping.AfterControlStatement =
             FormatStyle::BraceWrappingAfterControlStatementStyle::Always;
       }},
      {"for with wrapped brace", LK::Cpp, "for (;;) {\n  x();\n}",
       "0: for ( ; ; )\n0: {\n1: x ( ) ;\n0: }\n",
       [](FormatStyle &S) {
         // MultiLine is enough for the parser to give the brace its own row, even after a header
         // as short as "for (;;)". The parser splits here without looking at how long the header
         // is.
         S.BraceWrapping.AfterControlStatement =
             FormatStyle::BraceWrappingAfterControlStatementStyle::MultiLine;
       }},
      {"try and catch", LK::Cpp, "try {\n  f();\n} catch (E e) {\n}",
       "0: try {\n1: f ( ) ;\n0: } catch ( E e ) {\n0: }\n"},
      {"function-try-block", LK::Cpp,
       "A::A() try : b(1), c(2) {\n} catch (...) {\n}",
       "0: A :: A ( ) try : b ( 1 ) , c ( 2 ) {\n0: } catch ( ... ) {\n0: }\n"},
      {"extern block without added level", LK::Cpp,
       "extern \"C\" {\nint a;\n}", "0: extern \"C\" {\n0: int a ;\n0: }\n"},
      {"extern block wrapped", LK::Cpp, "extern \"C\" {\nint a;\n}",
       "0: extern \"C\"\n0: {\n1: int a ;\n0: }\n",
       [](FormatStyle &S) { S.BraceWrapping.AfterExternBlock = true; }},
      {"asm block", LK::Cpp, "asm { mov eax, 1 }\nint a;",
       "0: asm { mov eax , 1 }\n0: int a ;\n"},
      {"operator names", LK::Cpp, "bool operator==(A a);\nint b;",
       "0: bool operator == ( A a ) ;\n0: int b ;\n"},
  });
}

TEST(UnwrappedLineParserTest, CppRecordsNamespacesEnums) {
  // Base style namespaces add no level, while classes do: "int a" is at 0 inside a namespace and
  // at 1 inside a class. A C++ enum's braces are treated as a list, so the whole enum stays one
  // row, even with a ";" between its names.
  checkCases({
      {"namespace, no indentation", LK::Cpp, "namespace N {\nint a;\n}",
       "0: namespace N {\n0: int a ;\n0: }\n"},
      {"namespace, all indented", LK::Cpp, "namespace N {\nint a;\n}",
       "0: namespace N {\n1: int a ;\n0: }\n",
       [](FormatStyle &S) {
         S.NamespaceIndentation = FormatStyle::NamespaceIndentationKind::All;
       }},
      {"nested namespaces, inner indented", LK::Cpp,
       "namespace A {\nnamespace B {\nint a;\n}\n}",
       "0: namespace A {\n0: namespace B {\n1: int a ;\n0: }\n0: }\n",
       [](FormatStyle &S) {
         // With Inner the outermost namespace adds no level and the one nested in it adds one. So
         // "namespace B {" stays at 0 and "int a ;", two namespaces deep, is at 1 and not at 2.
         S.NamespaceIndentation = FormatStyle::NamespaceIndentationKind::Inner;
       }},
      {"inline namespace", LK::Cpp, "inline namespace v1 {\n}",
       "0: inline namespace v1 {\n0: }\n"},
      {"class with access specifiers", LK::Cpp,
       "class A {\npublic:\n  int a;\n};",
       "0: class A {\n1: public :\n1: int a ;\n0: } ;\n"},
      {"class wrapped", LK::Cpp, "class A {\n};",
       "0: class A\n0: {\n0: } ;\n",
       [](FormatStyle &S) { S.BraceWrapping.AfterClass = true; }},
      {"class with base list", LK::Cpp, "class A : public B<C> {\n  int a;\n};",
       "0: class A : public B < C > {\n1: int a ;\n0: } ;\n"},
      {"Qt sections", LK::Cpp,
       "class A {\nsignals:\n  void s();\npublic slots:\n  void t();\n};",
       "0: class A {\n1: signals :\n1: void s ( ) ;\n1: public slots :\n"
       "1: void t ( ) ;\n0: } ;\n"},
      {"enum is one line", LK::Cpp, "enum class E : int { A, B };\nint a;",
       "0: enum class E : int { A , B } ;\n0: int a ;\n"},
      {"enum with a stray semicolon", LK::Cpp, "enum E { A; B };",
       "0: enum E { A ; B } ;\n"},
      {"enum in a template parameter list", LK::Cpp,
       "template <enum E e> void f();",
       "0: template < enum E e > void f ( ) ;\n"},
      {"typedef NS_ENUM", LK::ObjC, "typedef NS_ENUM(int, E) { A, B };",
       "0: typedef NS_ENUM ( int , E ) { A , B } ;\n"},
  });
}

TEST(UnwrappedLineParserTest, CppLabels) {
  // Moves the labels and what belongs to them together: "case 1 :" goes from level 0 to 1, and "f
  // ( ) ;" under it from 1 to 2.
  auto IndentCases = [](FormatStyle &S) { S.IndentCaseLabels = true; };
  // A label stands one level left of the statements it heads, as with "foo :" at 0 above "bar ( )
  // ;" at 1. With IndentGotoLabels off, the label in the nested block drops to 0 although its
  // statement is at level 2. In "= default ;" the word must not be read as a label, or the line
  // would be cut there.
  checkCases({
      {"switch", LK::Cpp,
       "switch (x) {\ncase 1:\n  f();\n  break;\ndefault:\n  g();\n}",
       "0: switch ( x ) {\n0: case 1 :\n1: f ( ) ;\n1: break ;\n0: default :\n"
       "1: g ( ) ;\n0: }\n"},
      {"switch with indented case labels", LK::Cpp,
       "switch (x) {\ncase 1:\n  f();\ndefault:\n  g();\n}",
       "0: switch ( x ) {\n1: case 1 :\n2: f ( ) ;\n1: default :\n2: g ( ) ;\n"
       "0: }\n",
       IndentCases},
      {"consecutive case labels", LK::Cpp,
       "switch (x) {\ncase 1:\ncase 2:\n  f();\n}",
       "0: switch ( x ) {\n0: case 1 :\n0: case 2 :\n1: f ( ) ;\n0: }\n"},
      {"braced case with break", LK::Cpp,
       "switch (x) {\ncase 1: {\n  f();\n} break;\ncase 2:\n  g();\n}",
       "0: switch ( x ) {\n0: case 1 : {\n1: f ( ) ;\n0: } break ;\n"
       "0: case 2 :\n1: g ( ) ;\n0: }\n"},
      {"default as a value", LK::Cpp, "void f() = default;\nint a;",
       "0: void f ( ) = default ;\n0: int a ;\n"},
      {"goto label", LK::Cpp, "void f() {\nfoo:\n  bar();\n}",
       "0: void f ( ) {\n0: foo :\n1: bar ( ) ;\n0: }\n"},
      {"goto label not indented", LK::Cpp,
       "void f() {\n  {\n  foo:\n    bar();\n  }\n}",
       "0: void f ( ) {\n1: {\n0: foo :\n2: bar ( ) ;\n1: }\n0: }\n",
       [](FormatStyle &S) { S.IndentGotoLabels = false; }},
  });
}

TEST(UnwrappedLineParserTest, CppMacrosAndLambdas) {
  // Without a semicolon the parser has to judge by the shape of a name whether a macro ends its
  // line. Q_OBJECT alone does, the short FOO does not and takes "int a ;" along, yet FOO ( x )
  // with an argument list does. For "[" the cases tell a lambda, whose body becomes a child line,
  // from a subscript, a structured binding and an attribute, which produce none.
  checkCases({
      {"all-caps macro without semicolon", LK::Cpp,
       "class A {\n  Q_OBJECT\npublic:\n};",
       "0: class A {\n1: Q_OBJECT\n1: public :\n0: } ;\n"},
      {"short all-caps name stays", LK::Cpp, "FOO\nint a;",
       "0: FOO int a ;\n"},
      {"function-like all-caps macro", LK::Cpp, "FOO(x)\nint a;",
       "0: FOO ( x )\n0: int a ;\n"},
      {"statement macro", LK::Cpp, "Q_UNUSED(x)\nint a;",
       "0: Q_UNUSED ( x )\n0: int a ;\n"},
      {"for-each macro", LK::Cpp, "Q_FOREACH(x, y) {\n  f();\n}",
       "0: Q_FOREACH ( x , y ) {\n1: f ( ) ;\n0: }\n"},
      {"lambda", LK::Cpp, "auto f = [](int x) -> int { return x; };",
       "0: auto f = [ ] ( int x ) -> int { } ;\n  { > 1: return x ;\n"},
      {"lambda as an argument", LK::Cpp,
       "void g() {\n  f([&] {\n    h();\n  });\n}",
       "0: void g ( ) {\n1: f ( [ & ] { } ) ;\n  { > 2: h ( ) ;\n0: }\n"},
      {"nested lambdas", LK::Cpp, "f([] { g([] { h(); }); });",
       "0: f ( [ ] { } ) ;\n  { > 1: g ( [ ] { } ) ;\n    { > 2: h ( ) ;\n"},
      {"subscript is no lambda", LK::Cpp, "a[b] = {1};",
       "0: a [ b ] = { 1 } ;\n"},
      {"structured binding is no lambda", LK::Cpp,
       "auto &[a, b] = f();\nint c;",
       "0: auto & [ a , b ] = f ( ) ;\n0: int c ;\n"},
      {"attribute is no lambda", LK::Cpp, "[[nodiscard]] int f();",
       "0: [ [ nodiscard ] ] int f ( ) ;\n"},
      {"braced initializer", LK::Cpp, "std::vector<int> v{1, 2};\nint a;",
       "0: std :: vector < int > v { 1 , 2 } ;\n0: int a ;\n"},
      {"braced argument", LK::Cpp, "f({1, 2});", "0: f ( { 1 , 2 } ) ;\n"},
      {"block argument of a macro", LK::Cpp, "TEST(a) {\n  f();\n}",
       "0: TEST ( a ) {\n1: f ( ) ;\n0: }\n"},
      {"Objective-C message with a block", LK::ObjC, "[foo bar:^{ x(); }];",
       "0: [ foo bar : ^ { } ] ;\n  { > 1: x ( ) ;\n"},
  });
}

TEST(UnwrappedLineParserTest, Comments) {
  // Columns decide whether a "//" comment goes on with the one above. The "// y" in column 7 stays
  // on the line of "int a ;", while the one in column 0 lines up with the "int" below it and gets
  // its own row at that statement's level.
  checkCases({
      {"comment lines and a trailing comment", LK::Cpp,
       "// c1\nint a; // trailing\n// c2\nint b;",
       "0: // c1\n0: int a ; // trailing\n0: // c2\n0: int b ;\n"},
      {"a continued comment section stays on its line", LK::Cpp,
       "int a; // x\n       // y\nint b;",
       "0: int a ; // x // y\n0: int b ;\n"},
      {"a comment in the next token's column starts its own line", LK::Cpp,
       "int a; // x\n// y\nint b;", "0: int a ; // x\n0: // y\n0: int b ;\n"},
      {"comment-pragma comments never continue", LK::Cpp,
       "int a; // x\n       // IWYU pragma: keep\nint b;",
       "0: int a ; // x\n0: // IWYU pragma: keep\n0: int b ;\n"},
      {"comment inside a block", LK::Cpp, "void f() {\n  // c\n  g();\n}",
       "0: void f ( ) {\n1: // c\n1: g ( ) ;\n0: }\n"},
      {"comment inside a statement", LK::Cpp, "int a = /* c */ 1;",
       "0: int a = /* c */ 1 ;\n"},
      {"comment at the end", LK::Cpp, "int a;\n// last",
       "0: int a ;\n0: // last\n"},
  });
}

TEST(UnwrappedLineParserTest, ContinuesLineCommentSection) {
  // The tokens before the last comment form the line; the last comment is
  // the one asked about.
  struct {
    const char *Code;
    bool Continues;
  } Cases[] = {
      {"int a; // x\n       // y", true},
      {"int a; // x\n // y", true},  // right of the line's first token
      {"int a; // x\n// y", false},  // not right of it
      {"int a;\n       // y", false}, // no comment to continue
      {"int a; // x\n\n       // y", false},
      {"int a; // x\n       /* y */", false},
      {"int a; // x\n       // IWYU pragma: keep", false},
      {"f({ // x\n   // y", true},   // right of the '{' it follows
      {"f({ // x\n  // y", false},
      {"f(a,\n  b); // x\n  // y", false}, // the last line start counts
      {"f(a,\n  b); // x\n   // y", true},
  };
  // Continuing needs a column greater than that of the token the section belongs to. In "f({ // x"
  // the "{" is in column 2, so "// y" in column 3 continues and in column 2 does not. In "f(a,\n
  // b); // x" the token that counts is "b" in column 2, not "f" in column 0, so again 3 continues
  // and 2 does not.
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Code);
    Parsed P(LK::Cpp, C.Code);
    // Guards the unsigned arithmetic below: there must be at least one token for the line, the
    // comment asked about, and the end of file. With fewer than two tokens, size() - 2 would wrap
    // around.
    ASSERT_GE(P.Tokens.size(), 3u);
    const FormatToken &Comment = *P.Tokens[P.Tokens.size() - 2];
    ASSERT_TRUE(Comment.is(tok::comment));
    UnwrappedLine Line;
    // Stops short of the comment and the end of file. For "int a; // x\n       // y" there are six
    // tokens, so indices 0 to 3 form the line and index 4 is the comment. The line is put together
    // by hand, so the answer doesn't depend on where the parser itself split the input.
    for (size_t I = 0; I + 2 < P.Tokens.size(); ++I)
      Line.Tokens.push_back(UnwrappedLineNode(P.Tokens[I]));
    oxil::Regex Pragmas(P.Style.CommentPragmas);
    EXPECT_EQ(continuesLineCommentSection(Comment, Line, Pragmas),
              C.Continues);
  }
  // A line without tokens offers no comment to continue and no column to compare with, so the
  // answer must be false without a look at its first token.
  UnwrappedLine Empty;
  Parsed P(LK::Cpp, "// x");
  EXPECT_FALSE(continuesLineCommentSection(*P.Tokens[0], Empty,
                                           oxil::Regex("x")));
}

TEST(UnwrappedLineParserTest, CommentSectionMarksDoNotDependOnWhatTokensHeld) {
  // A pass parses tokens an earlier pass parsed and marked: each comment's
  // mark must come out as the parse decides, also where the token holds
  // the opposite one.
  const char *Code = "int a; // x\n       // y\n"
                     "int b;\n// z\n// w\n"
                     "f({ // p\n   // q\n  g(); });\n";
  // The first parse starts from freshly lexed tokens, and its marks serve as the reference for the
  // second one.
  Parsed P(LK::Cpp, Code);
  std::vector<bool> Marks;
  for (const FormatToken *Tok : P.Tokens)
    Marks.push_back(Tok->ContinuesLineCommentSection);
  // Without at least one true mark the test would prove little, since a parser that cleared every
  // mark would pass it too.
  ASSERT_NE(std::count(Marks.begin(), Marks.end(), true), 0);
  // Flipping covers both directions. Clearing the marks would miss a parser that sets true but
  // never writes false, and setting them all would miss the reverse.
  for (FormatToken *Tok : P.Tokens)
    if (Tok->is(tok::comment))
      Tok->ContinuesLineCommentSection = !Tok->ContinuesLineCommentSection;
  Collector Again;
  // Runs over the very same token objects, with no new lexing, which would give fresh tokens and
  // lose the flipped marks. Again merely receives the lines; the test looks at the tokens.
  UnwrappedLineParser Parser(P.Style, P.Lexer->getKeywords(), 0, P.Tokens,
                             Again);
  Parser.parse();
  for (size_t I = 0; I < P.Tokens.size(); ++I) {
    SCOPED_TRACE(P.Tokens[I]->TokenText.str());
    EXPECT_EQ(P.Tokens[I]->ContinuesLineCommentSection, Marks[I]);
  }
}

//===----------------------------------------------------------------------===//
// Directives and runs
//===----------------------------------------------------------------------===//

TEST(UnwrappedLineParserTest, Directives) {
  // Makes nested directives count levels. Under the base style a "# if B" inside "# if A" stays at
  // level 0, so cases about directive depth or include guards need this tweak to show a
  // difference.
  auto AfterHash = [](FormatStyle &S) {
    S.IndentPPDirectives = FormatStyle::PPDirectiveIndentStyle::AfterHash;
  };
  // A define gives a row for its header and further rows, one level deeper, for its body. The
  // guard cases turn on one level: with a guard accepted, "# define G" is at 0 and "# define B"
  // inside "# if A" at 1; with it rejected, the same lines are at 1 and 2. Whether it holds is
  // known at the end of the input, as a token after the last "#endif" still rejects it.
  checkCases({
      {"define with its body one level deeper", LK::Cpp,
       "#define A 1\nint a;", "0 PP: # define A\n1 PP: 1\n0: int a ;\n"},
      {"function-like define", LK::Cpp, "#define F(x) (x)\n",
       "0 PP: # define F ( x )\n1 PP: ( x )\n"},
      // The parameter list must touch the name.
      {"define whose body starts with a paren", LK::Cpp, "#define F (x)\n",
       "0 PP: # define F\n1 PP: ( x )\n"},
      {"define with a splice before the paren", LK::Cpp,
       "#define F\\\n(x)\n", "0 PP: # define F\n1 PP: ( x )\n"},
      {"define with a comment before the paren", LK::Cpp,
       "#define F/**/(x)\n", "0 PP: # define F /**/\n1 PP: ( x )\n"},
      {"define with a statement body", LK::Cpp,
       "#define F \\\n  f(); \\\n  g();\nint a;",
       "0 PP: # define F\n1 PP: f ( ) ;\n1 PP: g ( ) ;\n0: int a ;\n"},
      {"line comment continued inside a define", LK::Cpp,
       "#define A 1 // c\n            // d\nint b;",
       "0 PP: # define A\n1 PP: 1 // c // d\n0: int b ;\n"},
      {"include and pragma", LK::Cpp, "#include <a>\n#pragma once\n",
       "0 PP: # include < a >\n0 PP: # pragma once\n"},
      {"directive inside a statement waits for the statement", LK::Cpp,
       "int a =\n#define X\n    5;\nint b;",
       "0: int a = 5 ;\n0 PP: # define X\n0: int b ;\n"},
      {"directive after a block brace", LK::Cpp,
       "void f() {\n#if A\n  g();\n#endif\n}",
       "0: void f ( ) {\n0 PP: # if A\n1: g ( ) ;\n0 PP: # endif\n0: }\n"},
      {"nested directives indented", LK::Cpp,
       "#if A\n#if B\n#define C\n#endif\n#endif\n",
       "0 PP: # if A\n1 PP: # if B\n2 PP: # define C\n1 PP: # endif\n"
       "0 PP: # endif\n",
       AfterHash},
      {"include guard keeps inner directives at their level", LK::Cpp,
       "#ifndef G\n#define G\n#if A\n#define B\n#endif\n#endif\n",
       "0 PP: # ifndef G\n0 PP: # define G\n0 PP: # if A\n1 PP: # define B\n"
       "0 PP: # endif\n0 PP: # endif\n",
       AfterHash},
      {"comment before the guard keeps it", LK::Cpp,
       "// c\n#ifndef G\n#define G\n#if A\n#define B\n#endif\n#endif\n",
       "0: // c\n0 PP: # ifndef G\n0 PP: # define G\n0 PP: # if A\n"
       "1 PP: # define B\n0 PP: # endif\n0 PP: # endif\n",
       AfterHash},
      {"declaration before the guard rejects it", LK::Cpp,
       "int a;\n#ifndef G\n#define G\n#if A\n#define B\n#endif\n#endif\n",
       "0: int a ;\n0 PP: # ifndef G\n1 PP: # define G\n1 PP: # if A\n"
       "2 PP: # define B\n1 PP: # endif\n0 PP: # endif\n",
       AfterHash},
      {"a token after the last endif rejects the guard", LK::Cpp,
       "#ifndef G\n#define G\n#endif\nint a;",
       "0 PP: # ifndef G\n1 PP: # define G\n0 PP: # endif\n0: int a ;\n",
       AfterHash},
      {"an ifndef without a name is no guard", LK::Cpp,
       "#ifndef\n#define G\n#endif\n",
       "0 PP: # ifndef\n1 PP: # define G\n0 PP: # endif\n", AfterHash},
      {"an else at depth 0 rejects the guard", LK::Cpp,
       "#ifndef G\n#define G\n#else\n#define H\n#endif\n",
       // Directives are read in every branch, taken or not.
       "run 0:\n0 PP: # ifndef G\n1 PP: # define G\n0 PP: # else\n"
       "1 PP: # define H\n0 PP: # endif\n"
       "run 1:\n0 PP: # ifndef G\n1 PP: # define G\n0 PP: # else\n"
       "1 PP: # define H\n0 PP: # endif\n",
       AfterHash},
  });
}

TEST(UnwrappedLineParserTest, RunsOverConditionalBranches) {
  // Each run takes one branch per nesting depth, while the directive lines appear in all runs.
  // Depths multiply: two two-way levels give 2 * 2 = 4 runs. Conditionals side by side share a
  // depth and turn together, so three branches followed by two give 3 runs and not 6, and in the
  // last run the second conditional has no branch left to take.
  checkCases({
      {"if and else", LK::Cpp, "#if A\nint a;\n#else\nint b;\n#endif\n",
       "run 0:\n0 PP: # if A\n0: int a ;\n0 PP: # else\n0 PP: # endif\n"
       "run 1:\n0 PP: # if A\n0 PP: # else\n0: int b ;\n0 PP: # endif\n"},
      {"if 0 is never taken", LK::Cpp, "#if 0\nint a;\n#else\nint b;\n#endif\n",
       "run 0:\n0 PP: # if 0\n0 PP: # else\n0 PP: # endif\n"
       "run 1:\n0 PP: # if 0\n0 PP: # else\n0: int b ;\n0 PP: # endif\n"},
      {"three then two branches", LK::Cpp,
       "#if A\na;\n#elif B\nb;\n#else\nc;\n#endif\n"
       "#if D\nd;\n#else\ne;\n#endif\n",
       "run 0:\n0 PP: # if A\n0: a ;\n0 PP: # elif B\n0 PP: # else\n"
       "0 PP: # endif\n0 PP: # if D\n0: d ;\n0 PP: # else\n0 PP: # endif\n"
       "run 1:\n0 PP: # if A\n0 PP: # elif B\n0: b ;\n0 PP: # else\n"
       "0 PP: # endif\n0 PP: # if D\n0 PP: # else\n0: e ;\n0 PP: # endif\n"
       "run 2:\n0 PP: # if A\n0 PP: # elif B\n0 PP: # else\n0: c ;\n"
       "0 PP: # endif\n0 PP: # if D\n0 PP: # else\n0 PP: # endif\n"},
      {"inner depth turns first", LK::Cpp,
       "#if A\n#if B\nb;\n#else\nc;\n#endif\n#else\nd;\n#endif\n",
       "run 0:\n0 PP: # if A\n0 PP: # if B\n0: b ;\n0 PP: # else\n"
       "0 PP: # endif\n0 PP: # else\n0 PP: # endif\n"
       "run 1:\n0 PP: # if A\n0 PP: # if B\n0 PP: # else\n0: c ;\n"
       "0 PP: # endif\n0 PP: # else\n0 PP: # endif\n"
       // The inner depth is known in every run, so it turns under the
       // outer #else too, though no code depends on it there.
       "run 2:\n0 PP: # if A\n0 PP: # if B\n0 PP: # else\n0 PP: # endif\n"
       "0 PP: # else\n0: d ;\n0 PP: # endif\n"
       "run 3:\n0 PP: # if A\n0 PP: # if B\n0 PP: # else\n0 PP: # endif\n"
       "0 PP: # else\n0: d ;\n0 PP: # endif\n"},
      {"ifdef SWIG is never parsed", LK::Cpp, "#ifdef SWIG\nint a;\n#endif\n",
       "0 PP: # ifdef SWIG\n0 PP: # endif\n"},
      {"ifndef SWIG is", LK::Cpp, "#ifndef SWIG\nint a;\n#endif\n",
       "0 PP: # ifndef SWIG\n0: int a ;\n0 PP: # endif\n"},
      {"unbalanced else and endif do no harm", LK::Cpp,
       "#else\nint a;\n#endif\n#endif\n#if A\nint b;\n#endif\n",
       "0 PP: # else\n0: int a ;\n0 PP: # endif\n0 PP: # endif\n"
       "0 PP: # if A\n0: int b ;\n0 PP: # endif\n"},
      {"conflict markers split like a conditional", LK::Cpp,
       "<<<<<<< HEAD\nint a;\n=======\nint b;\n>>>>>>> branch\nint c;",
       "run 0:\n0: int a ;\n0: int c ;\nrun 1:\n0: int b ;\n0: int c ;\n"},
      {"a branch left out is read to its directives", LK::Cpp,
       "#if 0\nint a = b # c;\n#define X 1\n  # if Y\nint d;\n#endif\n"
       "#endif\nint e;\n",
       "0 PP: # if 0\n0 PP: # define X\n1 PP: 1\n0 PP: # if Y\n0 PP: # endif\n"
       "0 PP: # endif\n0: int e ;\n"},
      {"a branch left out up to the end of the input", LK::Cpp,
       "#if 0\nint a;\n", "0 PP: # if 0\n"},
      {"directive after a conflict marker", LK::Cpp,
       "<<<<<<< HEAD\n#include \"a.h\"\n=======\n#include \"b.h\"\n"
       ">>>>>>> branch\n",
       "run 0:\n0 PP: # include \"a.h\"\n0 PP: # include \"b.h\"\n"
       "run 1:\n0 PP: # include \"a.h\"\n0 PP: # include \"b.h\"\n"},
  });
}

TEST(UnwrappedLineParserTest, EmptyInputIsOneRunOfTheEndOfFile) {
  // Even with nothing to parse there is a run with a line in it, so code that walks the lines can
  // count on a last line. dump() would give an empty string here, so the lines are checked
  // directly.
  Parsed P(LK::Cpp, "");
  ASSERT_EQ(P.runs().size(), 1u);
  ASSERT_EQ(P.runs()[0].size(), 1u);
  EXPECT_TRUE(isEOFLine(P.runs()[0][0]));
}

TEST(UnwrappedLineParserTest, EveryRunEndsWithTheEndOfFileAlone) {
  // No declaration here ends in a semicolon, so each is cut off by a directive or by the end of
  // the input. The last "int c" in particular must be finished as a line of its own before the end
  // of file gets one.
  Parsed P(LK::Cpp, "#if A\nint a\n#else\nint b\n#endif\nint c");
  ASSERT_EQ(P.runs().size(), 2u);
  for (const auto &Run : P.runs()) {
    ASSERT_FALSE(Run.empty());
    EXPECT_TRUE(isEOFLine(Run.back()));
  }
}

// Later runs build their lines in room earlier runs gave back: a run must
// still see only its own tokens and child lines, whatever held that room
// before (child lines of a lambda, a line longer than the room kept, a
// directive that interrupts a statement).
TEST(UnwrappedLineParserTest, LaterRunsMatchTheFirst) {
  std::string Long = "int t[] = {";
  for (int I = 0; I < 300; ++I)
    Long += std::to_string(I) + ", ";
  Long += "};\n";
  std::string Body = "void f() {\n  g([] { return 1; }, [&] { h(); });\n"
                     "  int x = 1 +\n#define M 2\n      2;\n}\n" +
                     Long + "int y;\n";
  // The same code in both branches, and after the conditional, so every
  // run's dump is the same but for where the code stands.
  Parsed P(LK::Cpp, "#if A\n" + Body + "#else\n" + Body + "#endif\n" + Body);
  // Run 0 reads the copy after #if and run 1 the one after #else, and both read the third copy
  // behind the #endif. Each run thus holds two bodies.
  ASSERT_EQ(P.runs().size(), 2u);
  std::string Runs[2];
  // Directive lines are left out because both runs contain those of both branches, at different
  // places among the statements. What remains must match row for row.
  for (int R = 0; R < 2; ++R)
    for (const UnwrappedLine &Line : P.runs()[R])
      if (!Line.InPPDirective)
        dumpLine(Line, 0, nullptr, Runs[R]);
  EXPECT_EQ(Runs[0], Runs[1]);
  // Each body: two lambda bodies as child lines, and the long line whole.
  size_t Children = 0;
  // The text "{ > " comes from the prefix dumpLine writes for child lines, and the bodies contain
  // no ">" of their own, so each hit is one lambda body.
  for (size_t At = Runs[1].find("{ > "); At != std::string::npos;
       At = Runs[1].find("{ > ", At + 1))
    ++Children;
  // Two bodies per run with two lambdas each make 2 * 2 = 4. The equality check above could not
  // tell if both runs had lost the same child lines; this one can.
  EXPECT_EQ(Children, 4u);
  for (const std::string &Run : Runs)
    EXPECT_NE(Run.find("0: int t [ ] = { 0 , 1 ,"), std::string::npos);
}

TEST(UnwrappedLineParserTest, MatchingBlockLines) {
  Parsed P(LK::Cpp, "void f() {\n  a;\n  b;\n}\nint c;");
  const auto &Lines = P.runs()[0];
  ASSERT_EQ(Lines.size(), 6u);
  EXPECT_EQ(Lines[0].MatchingClosingBlockLineIndex, 2u);
  EXPECT_EQ(Lines[3].MatchingOpeningBlockLineIndex, 0u);
  // Lines that neither open nor close a block keep kInvalidIndex, so users must test for it before
  // taking the value as an index.
  EXPECT_EQ(Lines[4].MatchingOpeningBlockLineIndex,
            UnwrappedLine::kInvalidIndex);
  EXPECT_EQ(Lines[1].MatchingOpeningBlockLineIndex,
            UnwrappedLine::kInvalidIndex);

  // Nested blocks, with the lines handed on as they finish and, under an
  // include guard that could still hold, kept until the run ends: the
  // opening lines learn their closing lines either way.
  std::function<void(FormatStyle &)> AfterHash = [](FormatStyle &S) {
    S.IndentPPDirectives = FormatStyle::PPDirectiveIndentStyle::AfterHash;
  };
  const std::string Nested = "namespace n {\nvoid f() {\n  a;\n}\n}\nint b;\n";
  for (const std::string &Code :
       {Nested, "#ifndef G\n#define G\n" + Nested + "#endif\n"}) {
    // Both settings are tried on both inputs. The kept-back lines arise from the guarded code with
    // AfterHash; the other three combinations check that the indices come out the same without
    // that.
    for (bool Guarded : {false, true}) {
      Parsed N(LK::Cpp, Code, Guarded ? AfterHash : nullptr);
      const auto &L = N.runs()[0];
      // Indices count from the start of the run, directive lines included, so all expected values
      // shift by two. In the nested code the namespace opens at First and f at First + 1, and
      // their braces close at First + 4 and First + 3; the stored closing values are again one
      // less.
      size_t First = Code == Nested ? 0 : 2; // after #ifndef and #define
      ASSERT_GE(L.size(), First + 6) << Code;
      EXPECT_EQ(L[First].MatchingClosingBlockLineIndex, First + 3) << Code;
      EXPECT_EQ(L[First + 1].MatchingClosingBlockLineIndex, First + 2)
          << Code;
      EXPECT_EQ(L[First + 3].MatchingOpeningBlockLineIndex, First + 1)
          << Code;
      EXPECT_EQ(L[First + 4].MatchingOpeningBlockLineIndex, First) << Code;
      EXPECT_EQ(L[First + 5].MatchingClosingBlockLineIndex,
                UnwrappedLine::kInvalidIndex)
          << Code;
      // A found guard leaves its directives at the outer level.
      if (Guarded && First > 0) {
        EXPECT_EQ(L[1].Level, 0u);
      }
    }
  }

  // A block opened in one branch and closed after the #else is unmatched.
  Parsed Q(LK::Cpp, "#if A\nvoid f() {\n#else\nvoid g() {\n#endif\n}\n");
  // The "}" comes after the #endif and so belongs to both branches, while each run has a different
  // opening line. Neither may be tied to it, in any run.
  for (const auto &Run : Q.runs())
    for (const UnwrappedLine &L : Run) {
      EXPECT_EQ(L.MatchingOpeningBlockLineIndex, UnwrappedLine::kInvalidIndex);
      EXPECT_EQ(L.MatchingClosingBlockLineIndex, UnwrappedLine::kInvalidIndex);
    }
}

TEST(UnwrappedLineParserTest, ForcedBreaksAndFinalizedTokens) {
  {
    // The token after an interrupting directive starts a new line.
    Parsed P(LK::Cpp, "int a =\n#define X\n    5;");
    // The tokens are int, a, =, #, define, X, 5 and ;, numbered from 0. This check and the next
    // pin that numbering, so that the flags tested below belong to the right tokens.
    ASSERT_EQ(P.Tokens[3]->TokenText, "#");
    EXPECT_EQ(P.Tokens[6]->TokenText, "5");
    EXPECT_TRUE(P.Tokens[6]->MustBreakBefore);
    // The "=" before the directive gets no forced break; the mark goes on the token that follows
    // the directive.
    EXPECT_FALSE(P.Tokens[2]->MustBreakBefore);
  }
  {
    // A label's first token and the token after a conflict marker.
    Parsed P(LK::Cpp, "void f() {\nfoo:\n  g();\n}");
    // Index 5 comes after void, f, (, ) and {.
    EXPECT_EQ(P.Tokens[5]->TokenText, "foo");
    EXPECT_TRUE(P.Tokens[5]->MustBreakBefore);
  }
  {
    Parsed P(LK::Cpp, "<<<<<<< HEAD\nint a;\n=======\nint b;\n>>>>>>> x\n");
    // Each "int" is the first token after a marker line, and they are parsed in different runs.
    // The flag sits on the token, which all runs share, so both can be checked after the last run.
    for (const FormatToken *Tok : P.Tokens)
      if (Tok->TokenText == "int") {
        EXPECT_TRUE(Tok->MustBreakBefore);
      }
  }
  {
    // Inline assembly keeps its text.
    Parsed P(LK::Cpp, "asm { mov eax, 1 }");
    for (const FormatToken *Tok : P.Tokens) {
      // True for mov, eax, the comma and 1. The comparison below works both ways: these must be
      // finalized, and the keyword and the braces must not be, so that the space around them can
      // still be laid out.
      bool Inside = !Tok->isOneOf(tok::keyword_asm, tok::left_brace,
                                  tok::right_brace, tok::end_of_file);
      EXPECT_EQ(Tok->Finalized, Inside) << Tok->TokenText.str();
    }
    EXPECT_EQ(P.Tokens[1]->Type, TokenType::InlineAsmBrace);
  }
}

//===----------------------------------------------------------------------===//
// Braces
//===----------------------------------------------------------------------===//

BraceBlockKind kindOfFirstBrace(LK Language, const std::string &Code) {
  // Returns the kind the brace has after the whole parse, for the first "{" in the input. Cases
  // with several braces thus say nothing about the later ones.
  Parsed P(Language, Code);
  for (const FormatToken *Tok : P.Tokens)
    if (Tok->is(tok::left_brace))
      return Tok->BlockKind;
  // ADD_FAILURE records the failure but doesn't leave the function, so a value must still be
  // returned.
  ADD_FAILURE() << "no brace in " << Code;
  return BraceBlockKind::Unknown;
}

TEST(UnwrappedLineParserTest, BraceClassification) {
  const auto B = BraceBlockKind::Block, L = BraceBlockKind::BracedInit;
  struct {
    LK Language;
    const char *Code;
    BraceBlockKind Kind;
  } Cases[] = {
      {LK::Cpp, "int a = f({1}, 2);", L},
      {LK::Cpp, "A a{1};", L},
      {LK::Cpp, "A a{1}, b;", L},
      {LK::Cpp, "f() { return; }", B},
      {LK::Cpp, "f() { if (a) b; }", B},
      {LK::Cpp, "f({ try }, 1);", B}, // a statement makes it a block
      {LK::Cpp, "struct A : B {};", B}, // a class body, then ';'
      {LK::Cpp, "A a{};", L},
      {LK::Cpp, "A{1}.f();", L},
      {LK::Cpp, "A{1} + 2;", L},
      {LK::Cpp, "A{1}[0];", L},            // a subscript follows a list
      {LK::Cpp, "void f() {} [[a]] int g();", B}, // an attribute a block
      {LK::Cpp, "void f() {}\nint g();", B},
      {LK::Cpp, "A{1}(2);", L},
      {LK::Java, "A{1}(2);", B},  // "(" only counts in C++
      {LK::Cpp, "{", B},           // never closed
      {LK::Proto, "a: {b: 1},", L},
      {LK::Proto, "a {b: 1} c", B},
      {LK::JavaScript, "f({a: 1});", L},
      {LK::JavaScript, "f(): {a: number; b: string} {}", L}, // after ':'
      {LK::JavaScript, "function f() {a; b;}", B},            // after ')'
      {LK::JavaScript, "for (const {a} of b) {}", L},
  };
  // What follows the "}" often decides. After "A{1}" a ".", an operator, a "[" or, in C++, a "("
  // makes it a list. Two "[" in a row after "void f() {}" start an attribute and leave a block.
  // Tokens before and inside the braces count as well: a "try" inside makes a block even where a
  // list of arguments would fit, and a brace that is never closed is a block.
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Code);
    EXPECT_EQ(kindOfFirstBrace(C.Language, C.Code), C.Kind);
  }
}

TEST(UnwrappedLineParserTest, ClassBodyFollowedBySemicolonIsABlock) {
  // Both pairs of braces here are followed by a semicolon, so that token alone can't settle the
  // kind. The class body must be a block and split into lines, and the initializer inside it a
  // list that stays on its line.
  Parsed P(LK::Cpp, "struct A : B {\n  int a[2] = {1, 2};\n};");
  std::vector<BraceBlockKind> Kinds;
  for (const FormatToken *Tok : P.Tokens)
    if (Tok->is(tok::left_brace))
      Kinds.push_back(Tok->BlockKind);
  EXPECT_EQ(Kinds, (std::vector<BraceBlockKind>{BraceBlockKind::Block,
                                                BraceBlockKind::BracedInit}));
  EXPECT_EQ(dump(P), "0: struct A : B {\n1: int a [ 2 ] = { 1 , 2 } ;\n"
                     "0: } ;\n");
}

TEST(UnwrappedLineParserTest, LambdaRoles) {
  Parsed P(LK::Cpp, "auto f = [x](int a) mutable -> T<1> { return a; };");
  // Gives the first token with exactly this text, or null. The assertion below checks all three
  // results before they are dereferenced.
  auto Find = [&](oxil::StringRef Text) -> const FormatToken * {
    for (const FormatToken *Tok : P.Tokens)
      if (Tok->TokenText == Text)
        return Tok;
    return nullptr;
  };
  ASSERT_TRUE(Find("[") && Find("->") && Find("{"));
  EXPECT_EQ(Find("[")->Type, TokenType::LambdaLSquare);
  EXPECT_EQ(Find("->")->Type, TokenType::LambdaArrow);
  EXPECT_EQ(Find("{")->Type, TokenType::LambdaLBrace);
  EXPECT_EQ(Find("{")->BlockKind, BraceBlockKind::Block);

  // An operator before any arrow ends the test: a message, not a lambda.
  Parsed M(LK::ObjC, "int x = [a b] + c->d;");
  // The input has both a "[" and a "->", in that order, as a lambda with a return type would. The
  // "+" between them has to stop the search for the arrow, so no token at all may get the lambda
  // role.
  for (const FormatToken *Tok : M.Tokens)
    EXPECT_NE(Tok->Type, TokenType::LambdaLSquare);
  EXPECT_EQ(dump(M), "0: int x = [ a b ] + c -> d ;\n");
}

//===----------------------------------------------------------------------===//
// Other languages
//===----------------------------------------------------------------------===//

TEST(UnwrappedLineParserTest, JavaScript) {
  // A line break ends a statement where the tokens on both sides allow it: "x = y\n++z" becomes
  // two rows, but "x = y +\n++z" stays one because the operator still needs its operand. Position
  // also matters for "function": at the start of a statement its body gives ordinary rows, after
  // "=" or as an argument it gives child rows.
  checkCases({
      {"automatic semicolon between identifiers", LK::JavaScript, "a\nb",
       "0: a\n0: b\n"},
      {"a line starting with ++ is a new statement", LK::JavaScript,
       "x = y\n++z", "0: x = y\n0: ++ z\n"},
      {"-- after a call", LK::JavaScript, "f()\n--z", "0: f ( )\n0: -- z\n"},
      {"++ after a subscript and after ++", LK::JavaScript,
       "a[0]\n++b\nc++\n--d",
       "0: a [ 0 ]\n0: ++ b\n0: c ++\n0: -- d\n"},
      {"++ after an operator continues", LK::JavaScript, "x = y +\n++z",
       "0: x = y + ++ z\n"},
      {"return then a value is not split", LK::JavaScript, "return\nx;",
       "0: return x ;\n"},
      {"a value then a negation", LK::JavaScript, "a\n!b", "0: a\n0: ! b\n"},
      {"')' then if", LK::JavaScript, "f()\nif (a) {\n}",
       "0: f ( )\n0: if ( a ) {\n0: }\n"},
      {"annotated line not split", LK::JavaScript, "@Input()\nclass A {\n}",
       "0: @ Input ( ) class A {\n0: }\n"},
      {"inside a template substitution not split", LK::JavaScript,
       "x = `a${\nb}c`;", "0: x = `a${ b }c` ;\n"},
      {"function declaration", LK::JavaScript,
       "function f() {\n  return 1;\n}",
       "0: function f ( ) {\n1: return 1 ;\n0: }\n"},
      {"function expression", LK::JavaScript,
       "var f = function() {\n  return 1;\n};",
       "0: var f = function ( ) { } ;\n  { > 1: return 1 ;\n"},
      {"arrow function", LK::JavaScript, "f((a) => {\n  return a;\n});",
       "0: f ( ( a ) => { } ) ;\n  { > 1: return a ;\n"},
      {"object literal with a method", LK::JavaScript,
       "x = {\n  a: 1,\n  b() {\n    return 2;\n  }\n};",
       "0: x = { a : 1 , b ( ) { } } ;\n  { > 1: return 2 ;\n"},
      {"goog.scope body not indented", LK::JavaScript,
       "goog.scope(function() {\nvar x;\n});",
       "0: goog . scope ( function ( ) { } ) ;\n  { > 0: var x ;\n"},
      {"imports and exports", LK::JavaScript,
       "import {a, b} from 'x';\nexport * from 'y';\nexport const c = 1;",
       "0: import { a , b } from 'x' ;\n0: export * from 'y' ;\n"
       "0: export const c = 1 ;\n"},
      {"export default function", LK::JavaScript,
       "export default function f() {\n}\nlet a;",
       "0: export default function f ( ) {\n0: }\n0: let a ;\n"},
      {"class with fields named case and default", LK::JavaScript,
       "class A {\n  case: number;\n  default: string;\n}",
       "0: class A {\n1: case : number ;\n1: default : string ;\n0: }\n"},
      {"interface used as a name", LK::JavaScript, "interface = 1;",
       "0: interface = 1 ;\n"},
      {"interface declaration", LK::JavaScript,
       "interface I {\n  a: number;\n}",
       "0: interface I {\n1: a : number ;\n0: }\n"},
  });
}

TEST(UnwrappedLineParserTest, Java) {
  // An enum needs a look ahead. Plain constants stay one list on a row, but a constant with a body
  // or a member after the constants gives each constant its own row at level 1. A class body ends
  // its line without a semicolon, so "class B {" starts a new row, whereas an anonymous class is
  // part of an expression and its body hangs below the "{" as child rows.
  checkCases({
      {"simple enum is one list", LK::Java, "enum E { A, B }\nint a;",
       "0: enum E { A , B }\n0: int a ;\n"},
      {"enum with a body puts constants on lines", LK::Java,
       "enum E {\n  A {\n  },\n  B;\n  int x;\n}",
       "0: enum E {\n1: A {\n1: } ,\n1: B ;\n1: int x ;\n0: }\n"},
      {"unterminated enum is simple", LK::Java, "enum E { A, B",
       "0: enum E { A , B\n"},
      {"class ends its line", LK::Java,
       "public class A {\n  int x;\n}\nclass B {}",
       "0: public class A {\n1: int x ;\n0: }\n0: class B {\n0: }\n"},
      {"anonymous class", LK::Java, "x = new A() {\n  void f() {}\n};",
       "0: x = new A ( ) { } ;\n  { > 1: void f ( ) {\n  { > 1: }\n"},
      {"annotation type", LK::Java, "@interface A {\n}",
       "0: @ interface A {\n0: }\n"},
      {"try with resources", LK::Java, "try (R r = g()) {\n} finally {\n}",
       "0: try ( R r = g ( ) ) {\n0: } finally {\n0: }\n"},
  });
}

TEST(UnwrappedLineParserTest, ObjectiveC) {
  // Methods stay at the level of the "@interface" or "@implementation" around them, while instance
  // variables in braces go one level deeper. The ">>" in "id<P>>" must close two nested brackets,
  // or the base class after it would be taken as part of the generics.
  checkCases({
      {"interface with generics, base class and protocols", LK::ObjC,
       "@interface Foo<T : id<P>> : Bar <Q>\n- (void)f;\n@end",
       "0: @ interface Foo < T : id < P > > : Bar < Q >\n"
       "0: - ( void ) f ;\n0: @ end\n"},
      {"implementation with a method body", LK::ObjC,
       "@implementation Foo\n- (void)f {\n  g();\n}\n@end",
       "0: @ implementation Foo\n0: - ( void ) f {\n1: g ( ) ;\n0: }\n"
       "0: @ end\n"},
      {"instance variables", LK::ObjC,
       "@interface Foo : Bar {\n  int a;\n}\n@end",
       "0: @ interface Foo : Bar {\n1: int a ;\n0: }\n0: @ end\n"},
      {"protocol forward declaration", LK::ObjC, "@protocol P;\nint a;",
       "0: @ protocol P ;\n0: int a ;\n"},
      {"protocol with optional section", LK::ObjC,
       "@protocol P <Q>\n@optional\n- (void)f;\n@end",
       "0: @ protocol P < Q >\n0: @ optional\n0: - ( void ) f ;\n0: @ end\n"},
      {"autoreleasepool", LK::ObjC, "@autoreleasepool {\n  f();\n}",
       "0: @ autoreleasepool {\n1: f ( ) ;\n0: }\n"},
      {"try and catch", LK::ObjC, "@try {\n} @catch (E *e) {\n}",
       "0: @ try {\n0: } @ catch ( E * e ) {\n0: }\n"},
      {"dictionary literal", LK::ObjC, "x = @{@\"a\" : @1};",
       "0: x = @ { @\"a\" : @ 1 } ;\n"},
  });
}

TEST(UnwrappedLineParserTest, OtherLanguages) {
  // The same syntax gives different rows by language. A proto enum puts its values on rows at
  // level 1, where the C++ one stays a single list. Text proto knows no statements, so neither ";"
  // nor a stray "}" ends its one row.
  checkCases({
      {"proto message", LK::Proto, "message M {\n  int32 a = 1;\n}",
       "0: message M {\n1: int32 a = 1 ;\n0: }\n"},
      {"proto enum", LK::Proto, "enum E {\n  A = 0;\n}\nint32 b = 2;",
       "0: enum E {\n1: A = 0 ;\n0: }\n0: int32 b = 2 ;\n"},
      {"proto import", LK::Proto, "import public \"a.proto\";\nmessage M {}",
       "0: import public \"a.proto\" ;\n0: message M {\n0: }\n"},
      {"proto option with angle brackets", LK::Proto,
       "option (x) = <a: 1>;", "0: option ( x ) = < a : 1 > ;\n"},
      {"text proto is one list", LK::TextProto, "a: 1\nb { c: 2 }",
       "0: a : 1 b { c : 2 }\n"},
      {"text proto goes on after a semicolon and a stray brace",
       LK::TextProto, "a: 1; b: 2 } c: 3", "0: a : 1 ; b : 2 } c : 3\n"},
      {"Morvane include line", LK::Morvane, "include \"a\"\nb;",
       "0: include \"a\"\n0: b ;\n"},
      {"C# modifiers begin the element", LK::CSharp,
       "public class A {\n  int x;\n}",
       "0: public class A {\n1: int x ;\n0: }\n"},
      {"C# foreach", LK::CSharp, "foreach (var x in y) {\n  f();\n}",
       "0: foreach ( var x in y ) {\n1: f ( ) ;\n0: }\n"},
  });
}

//===----------------------------------------------------------------------===//
// Bounds
//===----------------------------------------------------------------------===//

TEST(UnwrappedLineParserTest, DeepNestingEndsInOneFinalizedLine) {
  for (char Open : {'(', '[', '{'}) {
    SCOPED_TRACE(std::string(1, Open));
    std::string Code = "x = f";
    // None of the 200000 openers is ever closed. A parser that recursed once per opener would run
    // out of stack, so reaching the checks at all is part of the test.
    Code.append(200000, Open);
    Parsed P(LK::Cpp, Code);
    ASSERT_EQ(P.runs().size(), 1u);
    const auto &Lines = P.runs()[0];
    // Every token, the end of file included, is in exactly one line.
    EXPECT_EQ(countTokens(Lines), P.Tokens.size());
    // The rest beyond the bound is one line that keeps its text.
    size_t Longest = 0;
    forEachLine(Lines, [&](const UnwrappedLine &L) {
      Longest = std::max(Longest, L.Tokens.size());
    });
    // The margin of 10000 leaves room for the tokens consumed before the bound is reached, so the
    // bound can change somewhat without breaking the test.
    EXPECT_GT(Longest, 190000u);
    // The last opener of the input. That it is finalized shows the treatment reaches to the end of
    // the rest and not just to its first tokens.
    EXPECT_TRUE(P.Tokens[P.Tokens.size() - 2]->Finalized);
  }
}

TEST(UnwrappedLineParserTest, DeepStatementNestingIsBounded) {
  // Unbraced bodies and goto labels nest through whole statements.
  for (const char *Element : {"if (a) ", "do ", "a: "}) {
    SCOPED_TRACE(Element);
    std::string Code = "void f() {\n";
    // 50000 nested statements per kind, and the "do" loops don't even have their "while". The
    // check below asks just that no token is lost or placed twice; how the rest is split into
    // lines is left open.
    for (int I = 0; I < 50000; ++I)
      Code += Element;
    Code += "x;\n}";
    Parsed P(LK::Cpp, Code);
    EXPECT_EQ(countTokens(P.runs()[0]), P.Tokens.size());
  }
}

TEST(UnwrappedLineParserTest, LongRunsOfCaseLabelsDoNotNest) {
  // Far more consecutive labels than the bound: still one line each.
  std::string Code = "switch (x) {\n";
  for (int I = 0; I < 5000; ++I)
    Code += "case " + std::to_string(I) + ": {\n} break;\n";
  for (int I = 0; I < 5000; ++I)
    Code += "case " + std::to_string(5000 + I) + ":\n";
  Code += "  f();\n}";
  Parsed P(LK::Cpp, Code);
  const auto &Lines = P.runs()[0];
  // The switch line, two per braced case, one per bare label, the call,
  // the closing brace and the end of file.
  ASSERT_EQ(Lines.size(), 1u + 2 * 5000 + 5000 + 1 + 1 + 1);
  // Index 15001 is "f();". Level 1 shows that the ten thousand labels before it are siblings; if
  // each label opened a level inside the one before, the call would be thousands of levels deep.
  EXPECT_EQ(Lines[10001 + 5000].Level, 1u);
  // Finalized tokens would mean that the nesting bound had been hit. The same check serves below
  // for nesting that must stay under the bound.
  for (const FormatToken *Tok : P.Tokens)
    EXPECT_FALSE(Tok->Finalized);
}

TEST(UnwrappedLineParserTest, NestingBelowTheBoundIsUnchanged) {
  // Sixty nested blocks, the function body the outermost: one line per
  // brace, one level per block.
  std::string Code;
  for (int I = 0; I < 60; ++I)
    Code += "{\n";
  Code += "x;\n";
  for (int I = 0; I < 60; ++I)
    Code += "}\n";
  Parsed P(LK::Cpp, "void f() " + Code);
  const auto &Lines = P.runs()[0];
  // Sixty opening lines, "x;", sixty closing lines and the end of file: 122 in all.
  ASSERT_EQ(Lines.size(), 2u * 60 + 2);
  for (unsigned I = 0; I < 60; ++I) {
    EXPECT_EQ(Lines[I].Level, I);
    EXPECT_EQ(Lines[121 - 1 - I].Level, I);
  }
  EXPECT_EQ(Lines[60].Level, 60u);
  EXPECT_EQ(Lines[60].Tokens.front().Tok->TokenText, "x");
  for (const FormatToken *Tok : P.Tokens)
    EXPECT_FALSE(Tok->Finalized);

  // Four hundred nested parentheses stay one ordinary line.
  Parsed Q(LK::Cpp, "x = " + std::string(400, '(') + "1" +
                        std::string(400, ')') + ";");
  // The statement and the end of file. Parentheses open no lines, so even 400 of them must not
  // split it.
  EXPECT_EQ(Q.runs()[0].size(), 2u);
  for (const FormatToken *Tok : Q.Tokens)
    EXPECT_FALSE(Tok->Finalized);
}

// Puts each conditional into the first branch of the one around it. Depth 2 gives #if A0, a0, #if
// A1, a1, #else, b1, #endif, #else, b0, #endif. There are 2^Depth combinations, yet each body is
// reached by leaving the first branch at one depth at most, which the test of the capped subset
// builds on.
std::string nestedIfElse(int Depth) {
  std::string Code;
  for (int I = 0; I < Depth; ++I)
    Code += "#if A" + std::to_string(I) + "\na" + std::to_string(I) + ";\n";
  for (int I = Depth - 1; I >= 0; --I)
    Code += "#else\nb" + std::to_string(I) + ";\n#endif\n";
  return Code;
}

TEST(UnwrappedLineParserTest, RunsBelowTheCapAreAllMade) {
  // Three depths of eleven-branch chains, nested in the first branch:
  // directives are read in every branch, so every depth is known.
  std::string Code;
  // A std::function because the lambda calls itself, which it does through the reference it
  // captures to this variable.
  std::function<void(int)> Chain = [&](int D) {
    for (int B = 0; B < 11; ++B) {
      Code += (B == 0 ? "#if C" : "#elif C") + std::to_string(D) +
              std::to_string(B) + "\n";
      Code += "v" + std::to_string(D) + "_" + std::to_string(B) + ";\n";
      // The next depth sits in branch 0 alone, and D stops at 2, which makes three depths.
      if (B == 0 && D < 2)
        Chain(D + 1);
    }
    Code += "#endif\n";
  };
  Chain(0);
  Parsed P(LK::Cpp, Code);
  // 11 * 11 * 11 = 1331 stays below the cap of 4096, so the full product is made, although in ten
  // of eleven outer branches the inner choices change no code.
  EXPECT_EQ(P.RunCount, 11u * 11u * 11u);
  EXPECT_EQ(P.runs().size(), 1331u);

  // Twelve nested two-way conditionals, exactly the cap, are made in full.
  Parsed Q(LK::Cpp, nestedIfElse(12));
  // 2^12 = 4096: the cap itself still counts as allowed.
  EXPECT_EQ(Q.RunCount, 4096u);
}

TEST(UnwrappedLineParserTest, RunsAboveTheCapAreTheStatedSubset) {
  // 2^25 combinations: the first run, then one run per further branch of
  // each depth.
  Parsed P(LK::Cpp, nestedIfElse(25));
  // One run with all first branches plus one for the second branch of each of the 25 depths: 1 +
  // 25 = 26.
  EXPECT_EQ(P.RunCount, 26u);
  ASSERT_EQ(P.runs().size(), 26u);
  // Every branch's code is seen in some run.
  std::vector<std::string> Seen;
  for (const auto &Run : P.runs())
    forEachToken(Run, [&](const FormatToken *Tok) {
      // The condition names A0, A1 and so on stand in directives, which every run reads, so they
      // would prove nothing. The statements begin with a small letter. Directive words may also
      // get into Seen, but the searches below look for exact names and pass over them.
      if (Tok->is(tok::identifier) && Tok->TokenText[0] != 'A')
        Seen.push_back(Tok->TokenText.str());
    });
  for (int I = 0; I < 25; ++I) {
    EXPECT_NE(std::find(Seen.begin(), Seen.end(), "a" + std::to_string(I)),
              Seen.end());
    EXPECT_NE(std::find(Seen.begin(), Seen.end(), "b" + std::to_string(I)),
              Seen.end());
  }

  // Code reachable only when two depths leave their first branch is in no
  // line: it keeps its text.
  Parsed Q(LK::Cpp, nestedIfElse(13) + "#if B0\n#else\n#if B1\n#else\n"
                                       "omitted;\n#endif\n#endif\n");
  // The 13 nested conditionals give 2^13 = 8192 combinations, which puts the input over the cap.
  // "omitted" needs the second branch at depths 0 and 1 at the same time, and a capped run leaves
  // the first branch at a single depth.
  bool Found = false;
  for (const auto &Run : Q.runs())
    forEachToken(Run, [&](const FormatToken *Tok) {
      Found |= Tok->TokenText == "omitted";
    });
  EXPECT_FALSE(Found);
  // With 13 two-way depths the subset is 1 + 13 = 14 runs. The loose limit is enough to tell it
  // from the thousands a full product would take.
  EXPECT_LT(Q.RunCount, 100u);
}

} // namespace
