//===- HostileInputTest.cpp - Garbage in, stable text out -----------------===//
//
// Inputs that are not real code but must still come out as text that reads
// back as the same tokens and that a second run leaves alone. Each case is
// the smallest form of an input the fuzzer or a random generator failed on.
//
//===----------------------------------------------------------------------===//

#include "test/format/FormatTestSupport.h"

#include <gtest/gtest.h>

using namespace quorl::format;
using LK = FormatStyle::LanguageKind;

namespace {

struct Case {
  LK Language;
  const char *Input;
  const char *Expected;
};

void checkCases(const Case *Begin, const Case *End) {
  for (const Case *C = Begin; C != End; ++C) {
    SCOPED_TRACE(C->Input);
    FormatStyle Style = getOXILStyle(C->Language);
    std::string Once = formattest::formatWhole(C->Input, Style);
    EXPECT_EQ(C->Expected, Once);
    EXPECT_EQ(Once, formattest::formatWhole(Once, Style));
  }
}

// A space the rules would drop stays where the two tokens would otherwise
// be read back as one: operators, comment openers, numbers, literal
// prefixes and suffixes.
TEST(HostileInputTest, TokensThatWouldJoinKeepTheirSpace) {
  const Case Cases[] = {
      {LK::Cpp, "a ! = b;", "a ! = b;"},
      {LK::Cpp, "c = a / / b;", "c = a / / b;"},
      {LK::Cpp, "x - -> y;", "x - ->y;"},
      {LK::Cpp, "x-\r->y;", "x - ->y;"},
      {LK::Cpp, "v = x . 5;", "v = x. 5;"},
      {LK::Cpp, "v = 1 .f;", "v = 1 .f;"},
      {LK::Cpp, "v = 1e +5;", "v = 1e + 5;"},
      {LK::Cpp, "v = \"a\" s;", "v = \"a\" s;"},
      {LK::Cpp, "v = u8 \"a\";", "v = u8 \"a\";"},
      {LK::Cpp, "f(a - - b);", "f(a - -b);"},
      {LK::Java, "\"\". 1", "\"\". 1"},
      {LK::CSharp, "! =>", "! =>"},
      // Tokens written touching on either side count too: "." between
      // ".." and "." spells "...".
      {LK::Cpp, "x = a .. .b;", "x = a.. .b;"},
      {LK::Java, "y = a< . ..;", "y = a <. ..;"},
      // A JavaScript "**" takes in no third star.
      {LK::JavaScript, "a*** =>", "a *** =>"},
      // A token merged from several may join from inside it: "?.*" reads
      // "?" ".*".
      {LK::JavaScript, "?. *<", "?. * <"},
      // A run of '>' is paired from its start: a '>' before a merged
      // ">>>=" keeps a blank, or ">>>>=" reads ">>" ">>=".
      {LK::Java, "a<>>>>>=", "a<> > >>>="},
      // Split template closers are no such pair: they may meet.
      {LK::Cpp, "vector<vector<int> > v;", "vector<vector<int>> v;"},
  };
  checkCases(std::begin(Cases), std::end(Cases));
}

// An at sign reached through a line splice is no token of its own for the
// raw lexer; written without the splice, as it is where it starts a line,
// it is an at sign, so it is laid out as one from the start.
TEST(HostileInputTest, AnAtSignAfterALineSpliceIsAnAtSign) {
  const Case Cases[] = {
      {LK::ObjC, "\\\n@ a", "@a"},
      {LK::Java, "\\\n@ a", "@a"},
      {LK::ObjC, "a\\\n@ a", "a @a"},
      {LK::ObjC, "a\\ \n@ b", "a @b"},
  };
  checkCases(std::begin(Cases), std::end(Cases));
}

// A quote left open runs to the end of its line; the next line is not
// joined onto it, where a second run would read a literal closing there.
TEST(HostileInputTest, AnOpenQuoteEndsItsLine) {
  const Case Cases[] = {
      {LK::Cpp, "a = '\nb = 'c';", "a = '\n    b = 'c';"},
      {LK::CSharp, "'\n'c'", "'\n    'c'"},
      {LK::Java, "'\n;>", "'\n    ;\n>"},
      // Also when a prefix is merged with it.
      {LK::Java, "@\"\n;>", "@\"\n    ;\n>"},
      {LK::CSharp, "x = @\"\ny;", "x = @\"\n    y;"},
      // Or when a literal prefix is lexed with it.
      {LK::Cpp, "u8\"\na\na", "u8\"\n    a a"},
      {LK::Cpp, "L'\na\na", "L'\n    a a"},
      {LK::JavaScript, "U\"\na\na", "U\"\na\na"},
      // Or after an escaped line break that is then its whitespace.
      {LK::Cpp, "a\\\n\"\n\"", "a \"\n  \""},
      // Also one with blanks before its line break.
      {LK::Cpp, ";\\ \n\"", ";\n\""},
      // An empty JavaScript string after one is a closed string, as it is
      // without it, not text kept as written.
      {LK::JavaScript, "x = \\\n'';", "x = '';"},
      {LK::JavaScript, "\\\n''a", "'' a"},
      // Nor is the line after it joined to it as a short block.
      {LK::Proto, "{'\n}", "{\n  '\n}"},
      {LK::ObjC, "{\"\n}", "{\n  \"\n}"},
      // A quote closed again after a prefix is none (an invalid raw string).
      {LK::JavaScript, "R\"\"a", "R\"\"a"},
  };
  checkCases(std::begin(Cases), std::end(Cases));
}

// A '#' that did not start a line must not start one (it would become a
// directive), and a stray backslash must not end one (it would splice the
// lines): the token stays on the line before. Real directives keep their
// lines, escaped breaks included.
TEST(HostileInputTest, BreaksThatWouldChangeTheTextAreNotWritten) {
  const Case Cases[] = {
      {LK::Cpp, "\"\nw-#", "\"\n    w - #"},
      {LK::Cpp, "while#{", "while #{"},
      {LK::Cpp, "{#{<", "{ #{\n    <"},
      {LK::Cpp, "a = \\ }", "a = \\ }"},
      {LK::CSharp, "\\ try", "\\ try"},
      // At the end of the text nothing follows it, not even a space.
      {LK::Cpp, "\\\\\n", "\\"},
      // Where the input broke the line after the escaped line breaks that
      // follow a backslash, those breaks stay: the line break comes after
      // them, a directive there stays one, and empty lines are kept as
      // anywhere else.
      {LK::Cpp, "\\\\\n\n#0a", "\\\\\n\n# 0a"},
      {LK::Cpp, "a\\\\\n\n\n\nb", "a\\\\\n\n\n    b"},
      // Blanks between a backslash and the line break still splice.
      {LK::Java, "\\ \n try", "try"},
      {LK::Cpp, "#define X a \\ \n  b\nint y;\n", "#define X a b\nint y;\n"},
      // A comment may end in a backslash and keep its line break.
      {LK::TextProto, "a: 1 #\\\n", "a : 1 #\\\n"},
      {LK::Java, "x; //\\\n", "x; //\\\n"},
      // Also on a line kept as written, whose tokens have no change.
      {LK::JavaScript, "#//\\\na\n", "#//\\\na\n"},
      // Also in a child block, or on a line read as a conflict marker.
      {LK::JavaScript, "^{a//\\\n", "^{a//\\\n"},
      {LK::TextProto, "^{a#\\\n", "^ {a#\\\n"},
      {LK::Java, ">>>> //\\\n", ">>>> //\\\n"},
      // A stray backslash kept with its input spacing, on a line that a
      // directive's comment interrupted, in a child block or on a marker's
      // line, is no comment's: the escaped break after it is not written as
      // a line break, which would splice the lines.
      {LK::Java, "a\n#//\n\\\\\n", "a\n#//\n\\"},
      {LK::JavaScript, "[]\n#//\n\\\\\n\na", "[]\n#//\n\\\\\n\n    a"},
      {LK::TextProto, "^{#\n\\\\\n", "^ { #\n\\"},
      {LK::Cpp, "#define A(x) \\\n  #x\n", "#define A(x) #x\n"},
      // Outside a directive a block comment before a splice shares its line
      // with what follows: written there, a line break would be unescaped.
      {LK::Cpp, "/**/\\\n-a", "/**/ -a"},
      // Nor does an escaped line break inside a line outside a directive
      // break it otherwise: the tokens around it are laid out as on one
      // line, as the next run finds them.
      {LK::Cpp, "/**/\\\n&\n\na", "/**/ &\n\n    a"},
      {LK::Cpp, "x;\n#if A\ny;\n#endif\n", "x;\n#if A\ny;\n#endif\n"},
      // A break inside an include line is escaped like any directive's.
      {LK::Cpp, "#include \"a\" \"b\"\n",
       "#include \"a\"                                                      "
       "             \\\n         \"b\"\n"},
  };
  checkCases(std::begin(Cases), std::end(Cases));
}

// Only stars and ampersands between a type and a declarator vote on the
// derived pointer alignment; one before an operator or after a '#' would
// vote for a side the layout does not write, and the next run would vote
// the other way.
TEST(HostileInputTest, OnlyDeclaratorsVoteOnPointerAlignment) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  Style.DerivePointerAlignment = true;
  Style.PointerAlignment = FormatStyle::PointerAlignmentStyle::Left;
  const struct {
    const char *Input, *Expected;
  } Cases[] = {
      {"f */", "f* /"},
      {"r *::", "r* ::"},
      {"## &s", "##& s"},
      {"t *{", "t* {"},
      // A '>' that closes no template is an operator.
      {"a *>", "a* >"},
      // A line declaring several variables keeps its stars against the
      // names whatever the alignment; it does not vote.
      {"x*-*={a&e,", "x* - *= {\n  a &e,"},
      // A line break beside a star is the layout's; the side on the
      // star's line votes.
      {"a &\nb;", "a &b;"},
      // Before another star the blank after the run, before the name,
      // votes for the star's line, as the layout writes it there; without
      // a name there, or before a pack's "...", nothing does.
      {"a<b>\n**c;", "a<b> **c;"},
      {"a<b>\n** c;", "a<b>** c;"},
      {"a<b>\n**)", "a<b>\n**)"},
      {"a<b>\n&...c;", "a<b>&... c;"},
      // So no break stands before one of a pack: the vote after it would
      // be lost.
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa<bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb> "
       "&&...cccccccccccc",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa<\n"
       "    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb> &&... cccccccccccc"},
      // Nor one beside a star that is no declarator or that the blank
      // between keeps from joining it, after an operator or before
      // "final".
      {"a *&0", "a* & 0"},
      {"a *\n*", "a* *"},
      {"a &\n&", "a& &"},
      // Nor one the input parts from the star after it, whose space stays
      // as the input has it.
      {"a &&\n&", "a&& &"},
      {"int &&\n&x;", "int&& & x;"},
      {"a&>&,", "a& > &,"},
      {"a &final()", "a& final()"},
      // Real declarations still vote.
      {"int *a;\nvector<int *> b;\n", "int *a;\nvector<int *> b;\n"},
      {"void f(int *, char *const p);\n", "void f(int *, char *const p);\n"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Input);
    std::string Once = formattest::formatWhole(C.Input, Style);
    EXPECT_EQ(C.Expected, Once);
    EXPECT_EQ(Once, formattest::formatWhole(Once, Style));
  }
}

// The parser ends a line after an all-caps macro that stands first and is
// followed by a line break; a break written there would split the line on
// the next run. Within a directive the breaks are escaped and may stay.
TEST(HostileInputTest, NoBreakAfterALeadingAllCapsMacro) {
  FormatStyle Style;
  ASSERT_TRUE(getPredefinedStyle("Google", LK::Cpp, &Style));
  const struct {
    const char *Input, *Expected;
  } Cases[] = {
      {"ABSL_INTERNAL_ATOMIC_HOOK_ATTRIBUTES ABSL_DLL extern "
       "base_internal::AtomicHook<InternalLogFunction> "
       "internal_log_function;\n",
       "ABSL_INTERNAL_ATOMIC_HOOK_ATTRIBUTES ABSL_DLL extern "
       "base_internal::AtomicHook<\n"
       "    InternalLogFunction>\n"
       "    internal_log_function;\n"},
      // A called one still breaks after its arguments.
      {"ATTR(x) int aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa = "
       "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb;\n",
       "ATTR(x)\nint aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa =\n"
       "    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb;\n"},
      // A macro already alone on its line stays alone.
      {"MACRO_ANNOTATION\nclass A {};\n", "MACRO_ANNOTATION\nclass A {};\n"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Input);
    std::string Once = formattest::formatWhole(C.Input, Style);
    EXPECT_EQ(C.Expected, Once);
    EXPECT_EQ(Once, formattest::formatWhole(Once, Style));
  }
}

// An access specifier written on the line of the statement before it gets
// the empty line before it at once, not only on the next run.
TEST(HostileInputTest, AccessSpecifierSharingALineGetsItsEmptyLine) {
  const Case Cases[] = {
      {LK::Cpp, "class A {\n int a; private: int b;\n};\n",
       "class A {\n  int a;\n\nprivate:\n  int b;\n};\n"},
      {LK::Cpp, "class A {\n int a;\nprivate:\n int b;\n};\n",
       "class A {\n  int a;\n\nprivate:\n  int b;\n};\n"},
      {LK::Cpp, "class A {\n int a;\n\n\nprivate:\n int b;\n};\n",
       "class A {\n  int a;\n\nprivate:\n  int b;\n};\n"},
  };
  checkCases(std::begin(Cases), std::end(Cases));
}

// A text starting with a byte-order mark the source model does not read is
// left alone by every pass, with nothing read outside it.
TEST(HostileInputTest, UnreadableByteOrderMarkLeavesTheTextAlone) {
  const std::string Texts[] = {std::string("\xFE\xFFint  x;\n"),
                               std::string("\xFF\xFE\0\0int  x;", 11),
                               std::string("\x2B\x2F\x76 int  x;")};
  for (LK Language : {LK::Cpp, LK::JavaScript, LK::Java}) {
    FormatStyle Style = getOXILStyle(Language);
    for (const std::string &Code : Texts) {
      SCOPED_TRACE(Code);
      std::vector<quorl::tooling::Range> Ranges{
          quorl::tooling::Range(0, static_cast<unsigned>(Code.size()))};
      EXPECT_TRUE(reformat(Style, Code, Ranges, "a.cc").empty());
      EXPECT_TRUE(sortIncludes(Style, Code, Ranges, "a.cc").empty());
    }
  }
}

// A NUL byte is kept as a token of its own; the blanks around it stay
// whitespace, so spaces do not pile up beside it run after run.
TEST(HostileInputTest, NulBytesKeepTheirPlaceWithoutGrowingSpaces) {
  const struct {
    LK Language;
    std::string Input, Expected;
  } Cases[] = {
      {LK::Cpp, std::string("\0{", 2), std::string("\0{", 2)},
      {LK::Cpp, std::string("x  \0  y;", 8), std::string("x  \0 y;", 7)},
      {LK::TextProto, std::string("x\0{", 3), std::string("x \0 {", 5)},
      {LK::CSharp, std::string("\0//", 3), std::string("\0 //", 4)},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Input);
    FormatStyle Style = getOXILStyle(C.Language);
    std::string Once = formattest::formatWhole(C.Input, Style);
    EXPECT_EQ(C.Expected, Once);
    EXPECT_EQ(Once, formattest::formatWhole(Once, Style));
  }
}

// Only carriage returns that end lines vote on the line ending written: a
// lone one that the layout replaces by a line break would turn the vote in
// the next run.
TEST(HostileInputTest, LoneCarriageReturnsDoNotVoteOnTheLineEnding) {
  const Case Cases[] = {
      {LK::Cpp, "'\r*\nx;\n", "'\n    *x;\n"},
      {LK::Cpp, "a;\r\nb;\r\n", "a;\r\nb;\r\n"},
      // A carriage return of its own ends a line, as for the lexer.
      {LK::JavaScript, "c//\rG", "c //\nG"},
      {LK::JavaScript, "\"\r++", "\"\n++"},
      {LK::Cpp, "a;\r\nb;\r\nc;\n", "a;\r\nb;\r\nc;\r\n"},
  };
  checkCases(std::begin(Cases), std::end(Cases));
}

// Rules that read the layout of the input (columns, line breaks) must
// agree with the layout the run writes, or the next run reads its own
// output otherwise.
TEST(HostileInputTest, WhatTheInputLayoutDecidesTheOutputKeeps) {
  const Case Cases[] = {
      // A comment on its own line that the layout moves away from the
      // next line's column joins the trailing comment above at once.
      {LK::Cpp, "0//\n//\n", "0 //\n  //\n"},
      // One the alignment moves right below a trailing comment is read as
      // continuing it on the next run: it may come left to that column.
      {LK::Cpp, "{\n  x; // a\n// b\n  y;\n}\n",
       "{\n  x; // a\n     // b\n  y;\n}\n"},
      {LK::Cpp, "{0//\n//", "{\n  0 //\n    //"},
      {LK::Cpp, "int a; // x\n// y\nint b;\n",
       "int a; // x\n// y\nint b;\n"},
      // The last line of a block the input leaves open is the block's: a
      // comment aligned with it keeps the block's level.
      {LK::Cpp, "({\n//\n  (", "({\n  //\n  ("},
      // A brace holding a block of statements is a block, whatever
      // follows it; lists of lists stay lists.
      {LK::Cpp, "{{;}}+", "{\n  { ; }\n}\n+"},
      {LK::Cpp, "{0{;}}+", "{\n  0 { ; }\n}\n+"},
      {LK::Cpp, "return {{a, b}};", "return {{a, b}};"},
      // A comment on the line after a directive is not part of it.
      {LK::Cpp, "=>\n#//\n//\n", "= >\n#//\n//\n"},
      // A tab in a line kept as written reaches the next tab stop from
      // where the tokens before it went, and the escaped line break after
      // it is placed from there, not from the tab's input column.
      {LK::Cpp, "#define a}:\t;[]",
       "#define a"
       "                                   "
       "                                   \\\n"
       "  }:\t;"
       "                                   "
       "                                   \\\n"
       "  []"},
      // A comment continuing the section of a kept line's trailing comment
      // on the next line moves as far as that comment did, where the next
      // run reads it as continuing again.
      {LK::Cpp, "/aa;a//\n     //\n#\n(", "/ aa;a//\n      //\n#\n("},
      // A token kept as written after a line splice starts its physical
      // line where it did, however far the tokens before the splice moved:
      // the comment after it is aligned from there.
      {LK::Java, "namespace//\nif>\\\naaaaaaa//\n(",
       "namespace //\n    if>\\\naaaaaaa//\n("},
      // No blank or line break after tokens at the start of a line that
      // spell a merge-conflict marker.
      {LK::Cpp, ">>>>00>0;", ">>>>00 > 0;"},
      // A comment or word that a line splice continues onto the next line
      // starts no line there: the line it starts on is the marker's, kept as
      // written as without the splice.
      {LK::Cpp, ">>>> //\\\n", ">>>> //\\\n"},
      {LK::CSharp, "==== a//\\\n", "==== a//\\\n"},
      // Tokens kept as written that a line splice puts at the start of a
      // physical line start it a column further in where the layout ends
      // the line after them, which would spell a marker there.
      {LK::Cpp, ")\\\n====}", ")\\\n ====\n}"},
      {LK::ObjC, "(\\\n>>>>\\\n", "(\\\n >>>>\n"},
      // A marker's own line, which the input ends where it does, stays the
      // marker's.
      {LK::Cpp, "a\n<<<<\n", "a\n<<<<\n"},
      {LK::Cpp, "a;\n<<<<<<< HEAD\nb;\n=======\nc;\n>>>>>>> x\n",
       "a;\n<<<<<<< HEAD\nb;\n=======\nc;\n>>>>>>> x\n"},
      // A token that a line splice leads from into a marker's line is
      // written a blank apart from the splice: touching the marker through
      // it, the next run would read the two as one token.
      {LK::Java, "a<<<<\\\n<<<<", "a < < < < \\\n<<<<"},
      {LK::JavaScript, ">>>>\\\n>>>>", "> >>> \\\n>>>>"},
      // A marker's line goes on through a line splice at its end: what the
      // splice reaches is kept as written with it, as the next run, finding
      // it there, keeps it.
      {LK::JavaScript, "a\n>>>> \\\na", "a\n>>>> \\\na"},
      {LK::CSharp, ">>>> \\\n#{a", ">>>> \\\n#{a"},
      {LK::Cpp, "x;\n>>>> \\\n  y;\nz;", "x;\n>>>> \\\n  y;\nz;"},
      // Nor before a trailing comment there, which stays out of the
      // alignment with the comment above.
      {LK::Cpp, ">>>>//\na", ">>>>//\n    a"},
      {LK::Cpp, "xxxxxxxxxx; //\n>>>>//\nb;", "xxxxxxxxxx; //\n>>>>//\n    b;"},
      // Where a line break must follow them, a blank inside keeps them from
      // spelling one.
      // What follows a block comment on a line of its own lines up with
      // the comment whether the input or the layout breaks after it.
      {LK::Cpp,
       "x = a\n/*a*/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
       "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb;\n",
       "x = a\n    /*a*/\n        bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
       "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb;\n"},
      // A one-line block comment starting an operand starts it also where
      // a line break follows it, as when the layout breaks there.
      {LK::Cpp,
       "x = a < /*a*/ << bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
       "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb;\n",
       "x = a <\n    /*a*/\n        << bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
       "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb;\n"},
      {LK::Cpp, " >>>>\n\na", "> >>>\n\n    a"},
      // Breaks the spelling forbade are allowed once the blank is in, as
      // the next run, reading the blank, allows them.
      {LK::Cpp,
       ">>>>\t=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "> >>>\n    = aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       " / aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // A line from "<" to ">" is a header name kept as written in column
      // 0, but not one with a run like "<<<<" or ">>>>", which may spell a
      // marker there.
      {LK::Cpp, "{<<<<\n>", "{\n  < < < <>"},
      {LK::Cpp, "{<<<\n>", "{\n<<<\n>"},
      {LK::Cpp, "x;\n<a>>>>", "x;\n<a> >>>"},
      // Nor may the layout land such tokens in column 0 after a break
      // inside a line, where a line break or a blank follows them: that
      // line starts a column further in.
      {LK::Proto, "a//\na:>>>>", "a //\n    a :\n >>>>"},
      {LK::Proto, "a//\n>>>>{a", "a //\n >>>> {\n  a"},
      {LK::Proto, "&<<://\n>>>>\t", "& << : //\n >>>>"},
      // A line kept as written keeps the tab that ends it, without which
      // it would spell one.
      {LK::Proto, "operatorx.y&<<<:=*operator//\n>>>>\t",
       "operatorx.y&<<<:=*operator//\n>>>>\t"},
      // Only tokens written without a blank between them spell one.
      {LK::Cpp, "====a;", "== == a;"},
      // A '<<' split by the lexer is rejoined unless another '<' touches
      // it; a blank between keeps both apart in every run.
      {LK::Cpp, "a << < b;", "a << < b;"},
      {LK::Cpp, "a < << b;", "a < << b;"},
      {LK::Cpp, "a <<<< b;", "a < < < < b;"},
      // '<' and '<<' side by side are written apart, so only the '<<' of
      // this run touch in the next.
      {LK::Cpp, "a<<<>>", "a < < <>>"},
      {LK::Cpp, "X &operator<< <>(X &);", "X &operator<< <>(X &);"},
      {LK::Cpp, "X &operator<<<>(X &);", "X &operator<< <>(X &);"},
      // So is a '<=' or '<<=' after them, which the next run would read
      // otherwise once the '<' before are written apart.
      {LK::Cpp, "a<<<<<<=b;", "a < < < < <<= b;"},
      // A comment continuing the section above, too long to join it,
      // stays right of the token starting the line above, where the next
      // run reads it as continuing again.
      {LK::Cpp,
       "{\naaaaaaaa.bbbbbbbbbbbbbbbbbbbb// "
       "ccccccccccccccccccccccccccccccccccccccccccccccc\n"
       "  // ddddddddddddddddddddddddddddddddddddddddddddddddddd",
       "{\n  aaaaaaaa\n      .bbbbbbbbbbbbbbbbbbbb // "
       "ccccccccccccccccccccccccccccccccccccccccccccccc\n"
       "       // ddddddddddddddddddddddddddddddddddddddddddddddddddd"},
      // A comment kept with an unindented directive goes to column 0 with
      // it, also where a line left as written indents its level.
      {LK::Cpp, "//\n ({\n//\n#", "//\n ({\n//\n#"},
      // Nor does it end the deeper level whose indent such a line set:
      // the code after the directive stays at that indent.
      {LK::Cpp, "{\n){\n//\n#\n};a", "{\n){\n//\n#\n};\na"},
      {LK::Cpp, "{\n){\n //\n#\n};a", "{\n){\n//\n#\n};\na"},
      // A '-' in column 0 after a brace starts an Objective-C method only
      // at the top level; such a method stays in column 0.
      {LK::Cpp, "{(){}\n-", "{\n  (){} -"},
      {LK::Cpp, " [}(){}\n-", " [\n }\n () {}\n-"},
      // A comment below a directive's trailing comment and left of it is
      // not aligned with it, where the next run would take it into the
      // directive.
      {LK::Cpp, "#define a=//\n//", "#define a = //\n//"},
      {LK::Cpp, "a\n#define a=//\n//", "a\n#define a = //\n    //"},
      // Comments continuing the section at the end of a line do not keep
      // the code before them from staying on one line.
      {LK::Cpp, "enum X {a}; //\n              //\nint b;\n",
       "enum X { a }; //\n              //\nint b;\n"},
      // A tab inside a token is measured the same wherever the input has
      // the token, so the layout does not turn on the run before's.
      {LK::Cpp,
       "aaaaaaa(aaaaa%a-aaaaaaaa)aa - a-0aaaaaaaaaaaaa"
       "\"aaaaaaaaa\taaaaaaaaaaaa",
       "aaaaaaa(aaaaa % a - aaaaaaaa) aa - a -\n"
       "    0aaaaaaaaaaaaa \"aaaaaaaaa\taaaaaaaaaaaa"},
      // No break between a called all-caps macro that starts the line and
      // an increment after it: on the next run's line it would be prefix.
      {LK::Cpp,
       "FOO(a) --bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
       "bbbbbbbbbbbbb",
       "FOO(a) --bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
       "bbbbbbbbbbbbb"},
      // A line that cannot be annotated keeps its layout but has its child
      // lines formatted, also after a directive that interrupted the line
      // before it, where the next run finds the line starting its own.
      {LK::Cpp, "x\n#\n{{[{y\n", "x\n#\n{\n  {[{\n      y\n"},
      // A JavaScript enum breaks after its '{' only where its braces close:
      // left open at the end of the text, a comment after the '{' stays.
      {LK::JavaScript, "enum{//", "enum { //"},
      {LK::JavaScript, "enum E {  // c\n  A\n}\n",
       "enum E {\n  // c\n  A\n}\n"},
      // A leading annotation's ')' that a line break puts on a line of its
      // own stands where the next run, reading the annotation as a line of
      // its own, puts it.
      {LK::ObjC, "M(\n\n)a", "M(\n\n)\na"},
      {LK::ObjC, "M(\"\n)a", "M(\"\n)\na"},
      // A text proto's parentheses do not turn on whether the input breaks
      // after a block comment inside a line, where the layout breaks before
      // the next entry.
      {LK::TextProto, "a:a:/**/a{}", "a :\na : /**/\na {}"},
      {LK::TextProto, ">a:/**/a:,a", ">\na : /**/\na :,\n    a"},
      // Nor on whether the comment starts its line.
      {LK::TextProto, "a:a:\n/**/a{", "a :\na :\n/**/\na {"},
      // The first token after block comments that start a line stays on
      // their line even where the layout would break before it: broken
      // off, the comments would stand on a line of their own next time.
      {LK::TextProto, "/**/a:<:", "/**/ a : <:"},
      {LK::TextProto, "/**/[a]{}", "/**/[a] {}"},
      // An empty line before a nested block's '}' is dropped, so it does
      // not keep the block from joining its line either.
      {LK::Cpp, "f([] {a;\n\n});\n", "f([] { a; });\n"},
      {LK::CSharp, "x => {a;\n\n};\n", "x => { a; };\n"},
      {LK::Cpp, "f([] {\n  a;\n\n  b;\n\n});\n",
       "f([] {\n  a;\n\n  b;\n});\n"},
      // No line break where the next run would insert a semicolon.
      {LK::JavaScript,
       "S0000000000000000000000000000000000000000000000000000000000000000000"
       "000000000 s0\xff" "000()",
       "S0000000000000000000000000000000000000000000000000000000000000000000"
       "000000000 s0\xff" "000()"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Input);
    FormatStyle Style = getOXILStyle(C.Language);
    // Reflowing joins comment lines into sections by rules of its own.
    Style.ReflowComments = false;
    std::string Once = formattest::formatWhole(C.Input, Style);
    EXPECT_EQ(C.Expected, Once);
    EXPECT_EQ(Once, formattest::formatWhole(Once, Style));
  }
}

// A break before a JavaScript function name after its return type, as the
// styles that break after return types write it, would be where the next
// run inserts a semicolon: the name stays on the type's line. Nor is a line
// joined to one the parser read whole.
TEST(HostileInputTest, JavaScriptLinesTheNextRunWouldEndElsewhereStayWhole) {
  const struct {
    const char *StyleName, *Input, *Expected;
  } Cases[] = {
      {"WebKit", "int\na b()", "int\n    a b()"},
      {"GNU", "interface a{*a a()", "interface a {\n  * a a ()"},
      {"Mozilla", "namespace{*a a();", "namespace {\n* a a();"},
      // A loop after a statement a line break ended is read with its body
      // on one line; where short loops join their body, it takes no next
      // line as one (the statement after it).
      {"Google", "x = 1\nfor (const y of z) f(y)\ng()\n",
       "x = 1\nfor (const y of z) f(y)\ng()\n"},
      {"Google", "a\nwhile (b) c()\n", "a\nwhile (b) c()\n"},
      // Such a control statement heads its body: the body, joined to it,
      // is read as the same line on the next run.
      {"Google", "a\nif()\ntype a=|", "a\nif () type a =|"},
      {"Google", "x = 1\nif (y)\n  z()\n", "x = 1\nif (y) z()\n"},
      // So inside brackets the text leaves open.
      {"Google", "[a\nif()\ntype a=|", "[a\nif () type a =|"},
      // An escaped line break ends no statement: the layout joins the
      // lines, and the next run reads them as one.
      {"Google", "a\n#0aaa \\\na&", "a\n# 0aaa a &"},
      {"Google", "x = y \\\nz", "x = y z"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Input);
    FormatStyle Style;
    ASSERT_TRUE(getPredefinedStyle(C.StyleName, LK::JavaScript, &Style));
    std::string Once = formattest::formatWhole(C.Input, Style);
    EXPECT_EQ(C.Expected, Once);
    EXPECT_EQ(Once, formattest::formatWhole(Once, Style));
  }
}

// A cut in a comment that runs past the limit is made only where it leaves
// less after it: a tab after the cut may reach further from the new line's
// column than from where it stood.
TEST(HostileInputTest, NoCommentCutWidensWhatIsLeft) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  const std::string Code =
      std::string(60, 'a') + " //a bbbbbbbbb\ta";
  std::string Once = formattest::formatWhole(Code, Style);
  EXPECT_EQ(std::string(60, 'a') + " // a bbbbbbbbb\ta", Once);
  EXPECT_EQ(Once, formattest::formatWhole(Once, Style));
}

// Without a column limit an Objective-C message breaks its selector parts
// where the input broke inside it; a break before its '[' is the line's,
// or the first run's break there would break the parts on the next. Such
// a style also breaks after a leading annotation.
TEST(HostileInputTest, AMessageBreaksWhereItsInputBrokeInsideIt) {
  const struct {
    const char *Input, *Expected;
  } Cases[] = {
      {"-[a:a:]", "-\n    [a:a:\n]"},
      {"y =\n    [a b:c d:e];\n", "y =\n    [a b:c d:e];\n"},
      {"x = [a b:c\n d:e];\n", "x = [a b:c\n       d:e];\n"},
      // What follows a leading annotation the line breaks after starts
      // where the statement starts: the next run reads the annotation as a
      // line of its own.
      {"M(())a>", "M(())\na >"},
  };
  FormatStyle Style;
  ASSERT_TRUE(getPredefinedStyle("WebKit", LK::ObjC, &Style));
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Input);
    std::string Once = formattest::formatWhole(C.Input, Style);
    EXPECT_EQ(C.Expected, Once);
    EXPECT_EQ(Once, formattest::formatWhole(Once, Style));
  }
}

// Without a column limit a merged line keeps the input's breaks, and the
// layout breaks after a leading annotation: a line after one is not merged,
// or the next run, finding the break, would merge nothing.
TEST(HostileInputTest, NoLineMergedAfterAnAnnotationWithoutAColumnLimit) {
  FormatStyle Style = getOXILStyle(LK::Java);
  ASSERT_FALSE(parseConfiguration("BasedOnStyle: WebKit", &Style));
  const struct {
    const char *Input, *Expected;
  } Cases[] = {
      {"@a{}", "@a\n{\n}"},
      {"@a(){}", "@a()\n{\n}"},
      {"a{@a}", "a\n{\n    @a\n}"},
      // Annotated methods still take their short bodies.
      {"class A {\n  @Test\n  void f() {}\n}",
       "class A {\n    @Test\n    void f() { }\n}"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Input);
    std::string Once = formattest::formatWhole(C.Input, Style);
    EXPECT_EQ(C.Expected, Once);
    EXPECT_EQ(Once, formattest::formatWhole(Once, Style));
  }
}

// The same kind of case under a style changed by one option, where that
// option is what the rule's choice depends on.
TEST(HostileInputTest, WhatTheInputLayoutDecidesTheOutputKeepsUnderAnyStyle) {
  const struct {
    const char *Options;
    const char *Input;
    const char *Expected;
  } Cases[] = {
      // A comment continuing the section at the end of an operand does not
      // force the operator before that operand to wrap.
      {"BreakBeforeBinaryOperators: All", "a-b //\n  //",
       "a - b //\n      //"},
      {"BreakBeforeBinaryOperators: None", "a-b-c //\n      //",
       "a - b - c //\n          //"},
      // A comment continuing a directive's comment stays at least at that
      // comment's column, where the next run keeps it in the directive.
      {"{AlignTrailingComments: false, ColumnLimit: 0}",
       "#define A 1  // x\n             // y\nint a;\n",
       "#define A 1 // x\n            // y\nint a;\n"},
      // Also where the layout joins the directive's comment to the line
      // before it, across a line splice, and keeps no column of its own.
      {"BasedOnStyle: WebKit", "#0a\\\n//\n//", "# 0a //\n     //"},
      // A reference spelled as a word has blanks on both sides under either
      // alignment: it does not vote on the derived one.
      {"BasedOnStyle: Google",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa and "
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa and\n"
       "    aaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // The end of the input on a comment's line is no code that comments
      // above it belong to.
      {"BasedOnStyle: Google",
       "{0aaaaaaa0aaa0a0aaaaaa//\n//\n"
       "//aaaaaaaaa0aaaa0aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
       "//aa0aaaaaaa0aa0aaaaaaa",
       "{\n  0aaaaaaa0aaa0a0aaaaaa  //\n                         //\n"
       "                         "
       "//aaaaaaaaa0aaaa0aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
       "                         //aa0aaaaaaa0aa0aaaaaaa"},
      // A comment continuing a section is not taken for one standing with
      // the next line's code when the layout indents that line below it.
      {"BasedOnStyle: Google", "aa=//\n//\n a",
       "aa =  //\n      //\n    a"},
      // A directive ends the section of the comment before it: below the
      // broken line the comment after it would stand at the continuation
      // indent, a column the next run reads as ending the section.
      {"BasedOnStyle: Google", "a//\na//\n#\n //\n#",
       "a      //\n    a  //\n#\n//\n#"},
      // A comment in the column of the code after it begins the comments
      // of that code also inside an unfinished line: at the indent the
      // layout gives both, it does not join the trailing comment above.
      {"BasedOnStyle: Google", "a//\n//\na", "a  //\n    //\n    a"},
      // One ending a line a directive interrupted stays out of the
      // directive comment's alignment, whatever its input column, and left
      // of that comment's column.
      {"BasedOnStyle: Google", "a\n#//\n//", "a\n#//\n//"},
      {"BasedOnStyle: Google", "{\na\n#//\n//", "{\n  a\n#//\n//"},
      // A byte kept as written that goes on such a line after the directive
      // starts the line there: the comment below its trailing comment is
      // no directive's, and stays out of that comment's section as below
      // any other line.
      {"BasedOnStyle: Google", "{a\n#\n`//\n//", "{\n  a\n#\n`  //\n//"},
      // Starting that line, it breaks the line as a comment breaking there
      // would: what follows it breaks alike with or without the comment.
      {"BasedOnStyle: Google", "{{a//\n//\n #\n`aaaaaa+a",
       "{\n  {\n    a  //\n       //\n#\n`aaaaaa +\n        a"},
      // A comment the directive took in below its trailing comment is the
      // directive's too: a comment below it that the directive did not take
      // stays left of it.
      {"BasedOnStyle: WebKit", "{a\n#//\n //\n//\na",
       "{\n    a\n#//\n    //\n   //\n        a"},
      // A '#' kept on the line before, where it starts no directive, moves
      // the rest of its line along: the comment the directive takes in
      // below its comment keeps that comment's column.
      {"BasedOnStyle: WebKit", "public#//\n       //\n#",
       "public #//\n        //\n#"},
      // Up to a line splice inside a token of that line.
      {"BasedOnStyle: OXIL", "{#a\\\na//\n  //", "{ #a\\\na //\n  //"},
      // A comment after a list's '{' that a directive follows stays after
      // the '{': alone on its line it would stand before the directive, a
      // line of its own outside the list in the next run.
      {"BasedOnStyle: Google", "int x[] = {  // c\n#if A\n    1,\n#endif\n};",
       "int x[] = {  // c\n#if A\n    1,\n#endif\n};"},
      {"BasedOnStyle: Microsoft", "{//\n#\n}a", "{//\n#\n} a"},
      // A directive's comment stays right of a comment below it that the
      // directive did not take, in a line left as written: the next run's
      // directive would take that one in.
      {"BasedOnStyle: Mozilla", "(\n   #define a//\n           //",
       "(\n#define a   //\n           //"},
      // Also one the directive took in below its comment, with that
      // comment's sequence.
      {"BasedOnStyle: Microsoft", ":\n#//\n   //\n  //",
       ":\n#  //\n   //\n  //"},
      // No break right after a kept byte that touches the next token: the
      // next run would find a blank between them.
      {"{BasedOnStyle: Mozilla, ColumnLimit: 21}", "aaaaaaaaaaaaaa.aaaaa`.",
       "aaaaaaaaaaaaaa\n  .aaaaa`."},
      // The empty line before a directive that interrupts a line stays,
      // though the interrupted line ends in a '{' after the directive.
      {"BasedOnStyle: Google", " )//\n//\n\n#\n{", " )//\n  //\n\n#\n{"},
      // Nor when the lines of a block left open stand between its '{' and
      // the directive.
      {"BasedOnStyle: Google", "^{\na//\n//\n\n#", "^{\na//\n  //\n\n#"},
      // A block comment below a directive's trailing line comment carries
      // on no such comment: it stays out of that comment's sequence at any
      // column, where its column would move the directive's comment.
      {"BasedOnStyle: Google", "{\n#//\n  /**/", "{\n#//\n  /**/"},
      // A comment below a directive's trailing comment that the directive
      // did not take stays left of that comment's column, and the comments
      // continuing its section stay with it: at or right of it the next
      // run would take them into the directive.
      {"BasedOnStyle: Google", "{\n#//\n//", "{\n#//\n//"},
      {"BasedOnStyle: Google", "{\n#//\n//\n//\n  x;",
       "{\n#//\n//\n//\n  x;"},
      {"BasedOnStyle: Google",
       "{\n{\n{\n{\n#endif // A\n// b\n  // c\n  x;",
       "{\n  {\n    {\n      {\n#endif  // A\n       // b\n       // c\n"
       "        x;"},
      // One alone on its line below a line's trailing comment and not
      // continuing its section stays left of the column that would
      // continue it, where it cannot join it.
      {"BasedOnStyle: Google",
       "class A {\n public:  // x\n// yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"
       "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\n};\n",
       "class A {\n public:  // x\n // yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"
       "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\n};\n"},
      // A comment of a line kept as written moves with the tokens before it
      // on its line: the comments aligned with it go where it is.
      {"BasedOnStyle: Google", "{{({}//\n}//", "{\n  {({}//\n  }   //"},
      // Nor where it would join it: moved left, it would do so next run.
      {"BasedOnStyle: Google", "{public//\n//\n", "{\n public  //\n //\n"},
      // Not one the next run reads as beginning the next code's comments.
      {"BasedOnStyle: Google",
       "class A {\n public:  // x\n  // y\n  int a;\n};\n",
       "class A {\n public:  // x\n  // y\n  int a;\n};\n"},
      // Escaped line breaks outside a directive make no empty line that
      // must stay: the break before a '#' could not be written, and the
      // next run, finding none, would space the two otherwise.
      {"BasedOnStyle: Google", "*\\\n\\\n#", "*#"},
      // A line comment that must stay on the line of a stray backslash
      // before it is spaced as the trailing comment the next run finds.
      {"BasedOnStyle: Google", "#a\\\\\n//", "#a\\  //"},
      {"BasedOnStyle: Google", "#\\\\\n//", "#\\ //"},
      {"BasedOnStyle: Google", "#0\\\\\n//", "# 0\\ //"},
      // Nor is a "}" after a macro's body merged into the body's block,
      // where it would belong to the macro.
      {"BasedOnStyle: Google", "#define B {a\n}\n",
       "#define B \\\n  {       \\\n    a\n}\n"},
      // A directive is not merged onto the line of code before it, where its
      // '#' would not start a line.
      {"BasedOnStyle: Google", "{\n#define a}a",
       "{\n#define a \\\n  }       \\\n  a"},
      // A macro whose name a comment follows is no function-like one, also
      // where the comment touches the name and the '(' the comment.
      {"BasedOnStyle: Google", "#define a/**/(x) x", "#define a /**/ (x) x"},
      {"BasedOnStyle: Google", "#define a/**/({a",
       "#define a /**/({ \\\n    a"},
      // Without a column limit no input line break is kept at an escaped
      // one outside a directive: there the break could not be written.
      {"ColumnLimit: 0", "?(\\\n#", "? (#"},
      // Without a column limit a block comment alone on a directive's
      // continuation line starts it again, though the layout breaks after
      // it and the next run finds it ending its line.
      {"BasedOnStyle: WebKit", "#a/**/\\\n/**/=",
       "#a /**/  \\\n    /**/ \\\n    ="},
      // A comment that a line splice carries onto the last line keeps its
      // level: the end of the input there only ends that line.
      {"BasedOnStyle: WebKit", "#define a\\\n//\\\naaaa",
       "#define a \\\n    //\\\naaaa"},
      // A line comment alone on a macro's last line is not joined to the
      // line above, where only the next run would space it as trailing.
      {"BasedOnStyle: Google", "#define a\\\n//", "#define a \\\n  //"},
      // Nor one starting with a block comment: the next run would space the
      // comment by the line above and what follows it as a line's start.
      {"BasedOnStyle: Google", "#define a\\\n/**/,", "#define a \\\n  /**/,"},
      {"BasedOnStyle: Google", "#define a(\\\n/**/", "#define a( \\\n  /**/"},
      // A comment on a directive's last continuation line stays in the
      // directive, not in the code line the directive interrupted.
      {"BasedOnStyle: Google", "{\n#x \\\n// c\na", "{\n#x  // c\n  a"},
      {"BasedOnStyle: Google", "#if A \\\n// c\nb", "#if A  // c\nb"},
      // A comment continuing the section at the end of a line costs the
      // same in every layout of the code before it.
      {"BasedOnStyle: Google",
       "{aaa0aaaaaaaaaaa0aaaaaaaaa0aaaaaaaaaaaaaaa0aaaaaaaa a0a "
       "a0aa.aa0aaaaaaa0aa0aa===aaaa0aaa0a0aaaaaaaa-aaa-aaa-aaaaaa//\n//",
       "{\n  aaa0aaaaaaaaaaa0aaaaaaaaa0aaaaaaaaaaaaaaa0aaaaaaaa a0a a0aa\n"
       "          .aa0aaaaaaa0aa0aa == = aaaa0aaa0a0aaaaaaaa - aaa - aaa - "
       "aaaaaa  //\n"
       "                                                                    "
       "       //"},
      // A byte kept as written goes where its input spacing puts it, and the
      // line's length counts that spacing: a line that fits exactly is not
      // taken for one too long on the run that finds it joined to the
      // comment continuing its section.
      {"BasedOnStyle: Mozilla",
       "namespace{aa0aaa:\x1f//"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n//",
       "namespace {\naa0aaa :\x1f //"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
       "          //"},
      // A comment continuing a section keeps a column right of the start of
      // the line above as the alignment left that line: there the comment
      // before it went right, away from its column before the alignment.
      {"BasedOnStyle: Google",
       "{0aaa aaaaa0aaa aaaaa\n0aaaaaaaaa-//"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n //"
       "aaaaaaaaaaaaaaaaa0aaaaaaaaaaaaaaaaaa0aaaaaaaaaaaaaaaa\n //",
       "{\n  0aaa aaaaa0aaa\n          aaaaa 0aaaaaaaaa -  //"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n           //"
       "aaaaaaaaaaaaaaaaa0aaaaaaaaaaaaaaaaaa0aaaaaaaaaaaaaaaa\n"
       "           //"},
      // Too long for the section's column, it still stays right of the
      // comment above as aligned: further left the next run reads it as
      // no longer continuing, and the directive ends the line it was in.
      {"BasedOnStyle: Google",
       "aaaaa//\n //\n //0aaa0aaaaaa00000000a00000000a00000000a00000000"
       "a00000000a00000000a0000000\n#",
       "aaaaa  //\n       //\n       //0aaa0aaaaaa00000000a00000000"
       "a00000000a00000000a00000000a00000000a0000000\n#"},
      // Comments below a trailing comment, not continuing its section, do
      // not join its sequence where one of them would pass the limit at
      // its column and the line above could be laid out otherwise: the
      // next run reads them as continuing and chooses that layout pricing
      // them there.
      {"BasedOnStyle: Google",
       "{a\n\naaaaaaa-*-===//\n//\n//"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "{\n  a\n\n          aaaaaaa - * -= ==  //\n  //\n  //"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"BasedOnStyle: Google",
       "void f() {\n  x = aaaaaaaaaaaaaaaaaaaaa + bbbbbbbbbbbbbbbbbbbbbbb + "
       "ccccccccccccccc  // c\n// d\n"
       "// eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
       "void f() {\n  x = aaaaaaaaaaaaaaaaaaaaa + bbbbbbbbbbbbbbbbbbbbbbb + "
       "ccccccccccccccc  // c\n  // d\n"
       "  // eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"},
      // A comment line that joins the sequence of a trailing comment after
      // '{' goes into that line in the next run, where the brace decides
      // the column the comments continuing it must keep.
      {"BasedOnStyle: Google",
       "aa{//\n//\n//"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "aa {  //\n      //\n    //"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // The first line of a block, below the trailing comment of the line
      // opening it, does not join that comment's sequence where an empty
      // line follows: the next run would read it into that line, and the
      // empty line would be at the block's start.
      {"BasedOnStyle: Google", "f([] {  // c\n// d\n\n  x;\n});\n",
       "f([] {  // c\n  // d\n\n  x;\n});\n"},
      {"BasedOnStyle: Google", "f([] {  // c\n// d\n\n  // e\n  x;\n});\n",
       "f([] {  // c\n  // d\n\n  // e\n  x;\n});\n"},
      // Nor below an access specifier's: the next run would read it into
      // that line, which keeps no empty line after it.
      {"BasedOnStyle: Google", "class A {\n public://\n//\n\n a;\n};",
       "class A {\n public:  //\n  //\n\n  a;\n};"},
      // A comment below the trailing comment of a line the joiner put after
      // another does not join its sequence: the next run would read it into
      // that line, which then stays on lines of its own.
      {"BasedOnStyle: Google", "if (x) return;  // c\n// d",
       "if (x) return;  // c\n// d"},
      {"BasedOnStyle: Google", "{a}//\n//", "{ a }  //\n//"},
      // One indent deeper than the next code is not with that code where
      // the next run reads it as continuing the section above.
      {"BasedOnStyle: Google", "{//\n //\n//\n:", "{  //\n   //\n   //\n:"},
      // A comment continuing a section, too long to join its sequence,
      // keeps its input column right of the comment above, not the column
      // the layout gave it in the line the parser put it in: the next run
      // finds it in the code line and gives it another.
      {"BasedOnStyle: Google",
       "{{a//\n//\n//"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "{\n  {\n    a  //\n       //\n       //"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // So does the comment continuing the section right below it: the
      // next run may put it in another line too.
      {"BasedOnStyle: Google",
       "{a//\n//\n//"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n//",
       "{\n  a  //\n     //\n     //"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n     //"},
      // The next line's code kept as written (an unclosed quote) is where
      // the input has it, not where the layout would put that line: a
      // comment at the layout's column there is none of that code's, and
      // the next run reads it as continuing the section above.
      {"BasedOnStyle: Google", "a//\n//\n'\na", "a  //\n   //\n'\n    a"},
      // A comment at the next code's column begins the comments introducing
      // that code only after comments kept in the line: after one held back
      // on a line of its own, the next run reads it as continuing that
      // one's section wherever it stands, and so it goes with that section.
      {"BasedOnStyle: GNU", "a\n/**///\n//\na",
       "a\n    /**/ //\n         //\n        a"},
      // A comment alone on its line below one alone on its own, not
      // continuing their section, may come left to the column that comment
      // is aligned to: the next run reads it as continuing from there, not
      // from where the layout had that comment before aligning it.
      {"BasedOnStyle: Microsoft", "if//\n  //\n //\n0aaaaa",
       "if //\n   //\n   //\n0aaaaa"},
      // A block comment starting the next code's line starts that line: a
      // comment at its column belongs to that code and joins no sequence.
      {"BasedOnStyle: Google", "if//\n//\n /**/0", "if  //\n//\n/**/ 0"},
      // A comment continuing the section after comments kept in the line
      // stays off the next code's column, where the next run reads it as
      // introducing that code: starting a sequence it keeps its input
      // column; a sequence it joins goes a column further.
      {"BasedOnStyle: Chromium", "if//\n //\n    0aaaaa]",
       "if   //\n     //\n    0aaaaa]"},
      // Not where a comment joining later puts the sequence elsewhere.
      {"BasedOnStyle: Mozilla", ";//\n//\n  ]//", ";  //\n   //\n  ]//"},
      {"BasedOnStyle: WebKit", ";//\n //\n    (", "; //\n //\n    ("},
      // A block comment on a line of its own below a line comment keeps no
      // list broken before the closer: the layout breaks before the closer
      // after it whether or not the input did.
      {"BasedOnStyle: Mozilla", "a={//\n/**/};", "a = { //\n      /**/\n};"},
      // Below a raw string's last line a comment continues the section from
      // column 1: that line starts at column 0, wherever the string starts.
      {"BasedOnStyle: WebKit", "a\nR\"(\n)\"//\n//",
       "a\n    R\"(\n)\" //\n    //"},
      // Where the least column that continues is the next code's, one
      // further.
      {"BasedOnStyle: WebKit", "if\n\na//\n //\n     :",
       "if\n\n    a //\n      //\n     :"},
      // A comment below a brace's trailing comment at the next code's column
      // introduces that code in the next run, so the brace decides nothing
      // for the comments below it.
      {"BasedOnStyle: Mozilla",
       "{//\n//\n//"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\na",
       "{ //\n  //\n  //"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n  a"},
      // Comments continuing the section at the line's end are no part of
      // what must fit after a constructor-initializer colon: the next run,
      // finding one joined to the line, would break before the colon.
      {"BasedOnStyle: Google", "=\n\n{}():{//\n//",
       "=\n\n    {}() : {  //\n              //"},
      // A comment continuing the section past the limit stays too long for
      // its sequence also where the run before left it in place: joined
      // now, the comments below it would follow it into that sequence.
      {"BasedOnStyle: GNU",
       "{/**/)//\n//\n//"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n //\n//",
       "{ /**/)//\n       //\n       //"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n       //\n  //"},
      // A level whose line may not break still lets a comment continuing
      // the section start its own line: else only the run that finds the
      // comment joined to the line would break before the colon instead.
      {"BasedOnStyle: Mozilla",
       "namespace{aa0aaa:\n\x1f//"
       "aaaaaaaaaaa0aaaaaaaaaaaaaaaaaaaaaaaaa0aaaaa0aaaa0aaaaaaaaaaaaaaaaaaa\n//",
       "namespace {\naa0aaa :\n\x1f //"
       "aaaaaaaaaaa0aaaaaaaaaaaaaaaaaaaaaaaaa0aaaaa0aaaa0aaaaaaaaaaaaaaaaaaa\n"
       "  //"},
      // A comment stands with the next line's code only where the layout
      // keeps the way it stood with it: one indent deeper in the input
      // counts only if kept so, and the end of the input has nothing one
      // indent deeper; a column the alignment gave matches by chance.
      {"BasedOnStyle: Microsoft", "0//\n//\n", "0 //\n  //\n"},
      {"BasedOnStyle: GNU", "a//\n/**/-/**/", "a //\n    /**/\n    - /**/"},
      // Nor one that the layout puts at the next code's column and that
      // would join the sequence above there: the next run finds it with
      // that code, and the sequence would go back.
      {"BasedOnStyle: Microsoft", "a{//\n //\n0", "a\n{ //\n    //\n    0"},
      // A comment at the column of a line left as written keeps its own
      // level: that line stays where it is whatever its level.
      {"BasedOnStyle: GNU", "for\n//\n  ]", "for\n  //\n  ]"},
      // A comment below one kept left of a section goes where that one
      // went: right of it the next run reads it as continuing it.
      {"BasedOnStyle: Google", "if//\n//\n\t//\n //\n0",
       "if  //\n//\n//\n//\n0"},
      // A comment at the column where the input ends begins no comments of
      // the end: it continues the section there as anywhere.
      {"BasedOnStyle: Chromium", "{//\n  //\n//", "{  //\n   //\n   //"},
      // One alone on its line below a continuing comment alone on its own
      // comes left to their column, as the next run, reading it as
      // continuing there, brings it.
      {"BasedOnStyle: Microsoft", "{//\n //\n//", "{ //\n  //\n  //"},
      // A comment inside a line that the next run, finding it where it
      // stands, reads as continuing the section is not kept with the next
      // code for their columns: it goes with the section.
      {"BasedOnStyle: Microsoft", "(//\n//\n)", "( //\n  //\n)"},
      // So may a line comment on its own line inside the line: refused,
      // only the run that finds it continuing the section would break it.
      {"BasedOnStyle: Mozilla", "0\n\na://\n//", "0\n\n  a: //\n     //"},
      // Comments that end the line stay after its ';': broken off, they
      // would start a line of their own in the next run.
      {"BasedOnStyle: Chromium", "\"\n;/**///", "\"\n    ; /**/  //"},
      // No block is merged whose first line begins with a comment: after
      // the '{' the next run takes the comment into the head's line.
      {"BasedOnStyle: Google", "{\n/**/a}", "{\n  /**/ a\n}"},
      // Nor a control statement's body that begins with one.
      {"BasedOnStyle: Google", "void f() {\n  if (x)\n    /* c */ a();\n}\n",
       "void f() {\n  if (x)\n    /* c */ a();\n}\n"},
      // A line comment after a tab and a line splice starts its physical
      // line: the trailing comment above is not aligned with a column the
      // tab would give it on the line before the splice.
      {"BasedOnStyle: Google", "a//\na{(\t\\\n//", "a  //\n    a {(\t\\\n//"},
      // Below a token that a line splice runs over, a comment continues the
      // section of the comment ending the token's last line from a column
      // past that line's start, wherever the token itself starts.
      {"BasedOnStyle: GNU", "{>\\\n=//\n  //\na",
       "{\n  >\\\n= //\n  //\n      a"},
      // Nothing is joined after a line comment, also one whose line the
      // parser read as a directive, where its tokens carry no roles.
      {"BasedOnStyle: OXIL", "{#//\n}0", "{ #//\n}\n0"},
      // A '+' or '-' in column 0 after a top-level record body whose braces
      // the classification read reads as an Objective-C method, so it
      // starts a line and stays in column 0.
      {"BasedOnStyle: Google", "struct a:b{}\n-", "struct a : b {}\n-"},
      {"BasedOnStyle: Mozilla", "class:{}\n+", "class:\n{}\n+"},
      // A block of statements after a name in braces makes them a block:
      // as a list their ';' would end the line and put a '-' after them in
      // column 0, where the next run reads an Objective-C method.
      {"BasedOnStyle: Google", "{a{;}}-", "{\n  a { ; }\n}\n-"},
      // A brace closed only by one in a directive stays open for the
      // parser: a sign in column 0 after it is no method but an operand,
      // which the next run finds indented.
      {"BasedOnStyle: Chromium", "{\n#}\n-", "{\n#}\n    -"},
      // Without a column limit a function's brace after a binary operator
      // breaks once the head broke, so it takes no empty body onto the
      // head's line: the next run would keep its break and merge nothing.
      // The layout may break the head too, after a template head.
      {"BasedOnStyle: WebKit", "()\na<>+{}", "()\n        a<> +\n{\n}"},
      {"BasedOnStyle: WebKit", "R\"\n\"<<{}", "R\"\n\"<<\n{\n}"},
      {"BasedOnStyle: WebKit", "template<>>{}", "template <>\n    >\n{\n}"},
      {"BasedOnStyle: WebKit", "a<>+{}", "a<> +\n{\n}"},
      {"BasedOnStyle: WebKit", "a\na,{}", "a\n    a,\n{\n}"},
      {"BasedOnStyle: WebKit", "f(a,\n b) {}", "f(a,\n    b) { }"},
      // Nor does a body ending in one join its braces: the "}" would break.
      {"BasedOnStyle: WebKit", "a{<>()\n==|}",
       "a\n{\n    <>()\n            == |\n}"},
      // A leading all-caps macro call read as an annotation keeps what
      // follows on its line where that line may end an unbraced body: the
      // next run would end the body after the call, and what follows would
      // fall out of it. Also in the line the text ends in inside the body.
      {"BasedOnStyle: Microsoft", "if (x) M() \"\" \"\";",
       "if (x)\n    M() \"\"\n        \"\";"},
      {"BasedOnStyle: Microsoft", "if (x) a; else M() \"\" \"\";",
       "if (x)\n    a;\nelse\n    M() \"\"\n        \"\";"},
      {"BasedOnStyle: Microsoft", "do M()\"\"\"", "do\nM() \"\"\n    \""},
      {"BasedOnStyle: WebKit", "try N()a", "try\nN() a"},
      // Outside a body the call still breaks after its arguments.
      {"BasedOnStyle: Microsoft", "{ M() \"\" \"\"; }",
       "{\n    M()\n    \"\"\n    \"\";\n}"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Input);
    FormatStyle Style = getOXILStyle(LK::Cpp);
    ASSERT_FALSE(parseConfiguration(C.Options, &Style));
    Style.ReflowComments = false;
    std::string Once = formattest::formatWhole(C.Input, Style);
    EXPECT_EQ(C.Expected, Once);
    EXPECT_EQ(Once, formattest::formatWhole(Once, Style));
  }
}

// The same for the languages other than C++, under the style named.
TEST(HostileInputTest,
     WhatTheInputLayoutDecidesTheOutputKeepsInOtherLanguages) {
  const struct {
    LK Language;
    const char *StyleName, *Input, *Expected;
  } Cases[] = {
      // A one-line block comment after a comma starts the operand after
      // it also where a line break follows it, as where the layout breaks
      // after it: the operand's continuation keeps its column.
      {LK::JavaScript, "GNU",
       ",/*aaa*/<aaaaaa#aaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"",
       ", /*aaa*/\n      < aaaaaa #aaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaa \""},
      // No break after a leading all-caps macro's call that is no
      // annotation, where the next run would end the line.
      {LK::ObjC, "WebKit", "M(:)|", "M(\n    :) |"},
      // A leading macro call keeps what follows on its line in the line the
      // text ends in inside an unbraced body, below an Objective-C
      // declaration there too.
      {LK::ObjC, "Microsoft", "try@implementation a M(\n\n\"\")a",
       "try\n    @implementation a\nM(\n\n    \"\") a"},
      // A trailing comment keeps the argument before it on its own line only
      // where it stays trailing: one that must start a line does not, as
      // the next run finds it there.
      {LK::TextProto, "Google", "{,\na-{#\n}", "{, a - {\n    #\n}"},
      // No break is forced where the next run would insert a semicolon
      // and end the statement there.
      {LK::JavaScript, "WebKit", "enum{a:\na a:", "enum { a:\n           a a:"},
      // A trailing line comment after a type colon or a non-null assertion
      // stays on its line, as after any other token: broken off at the end
      // of the line, the next run may find it a line of its own.
      {LK::JavaScript, "Google",
       "&&a!//aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "&& a!  //aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {LK::JavaScript, "Google",
       "{x=y.aaaaaaaaaaaaaaaaaaaa: //aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "{\n  x = y.aaaaaaaaaaaaaaaaaaaa:  //aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // A block comment that only comments follow on its line stays after
      // the ';' as a trailing comment does.
      {LK::Proto, "Mozilla",
       "aaa;/*aaa*///aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "aaa; /*aaa*/ //aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // A comment held back at the end of a text proto that leaves an entry
      // open stays in the line, as the comment the layout broke off there.
      {LK::TextProto, "Google",
       "x{a{//aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "x { a {\n    //aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // A colon inside an annotation's parentheses that fit on the line
      // forces no break: broken off, the annotation is a line that fits on
      // the next run, which keeps its colons.
      {LK::ObjC, "Google", "M(:)()\n\na", "M( :)\n()\n\n    a"},
      // A comment ending the line stays after a Java annotation too, as
      // after any other token.
      {LK::Java, "GNU",
       "a>a>=a-@aaaaaaaaa//aaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "a > a\n    >= a - @aaaaaaaaa //aaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // A text proto's block comment before a list's closer forces no break
      // after the opener, whether or not the input breaks after the comment:
      // the layout may break before the closer either way.
      {LK::TextProto, "Google", "{//\n/**/}", "{ //\n  /**/\n}"},
      // A comment held back where the text ends inside a bracket of a
      // block's last line stays in that line, as at the end of a text proto.
      {LK::Proto, "Chromium",
       "{={aaaaaaaaaa(aaaaaaaa){//aaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaa",
       "{\n  = {\n    aaaaaaaaaa(aaaaaaaa) {\n        //aaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // A comment before the "}" of a nested block on its line stays at
      // the block's level, where the next run finds it on a line of its own.
      {LK::JavaScript, "OXIL", "=>{\n/**/}", "=> {\n  /**/\n}"},
      {LK::ObjC, "Google", "^{\n/**/}", "^{\n  /**/\n}"},
      {LK::Cpp, "Google", "f([]{\nx;\n/**/ });", "f([] {\n  x;\n  /**/\n});"},
      // An operator the layout wraps after a block comment starting its
      // line lets its operand break, as where the input starts a line with
      // it: the comment then ends its line, and the operator starts one.
      {LK::JavaScript, "Chromium", "!\n/**/|a[,]", "!\n    /**/\n    | a[,\n]"},
      {LK::Java, "Mozilla", "||a\n/**/||\"\na", "|| a\n  /**/\n  || \"\n  a"},
      // A block comment inside an operand that must stay whole may start a
      // line, as it must where the input starts one with it; a member
      // access before it measures its segment alike either way.
      {LK::CSharp, "Google",
       ",for(a)aaaaaaaaaaaaaaa:/**/a>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa(aaaaa=a)",
       ", for (a) aaaaaaaaaaaaaaa :\n"
       "    /**/ a > aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa(aaaaa = a)"},
      {LK::CSharp, "OXIL",
       "aaaaaaaa()[aaaa(a)]if(a)aaaaaa[aaaa(a)]aa.a/**/0aaaaaaaaaaaaaaaaaaaaa "
       "a.aaa",
       "aaaaaaaa()[aaaa(a)] if (a) aaaaaa[aaaa(a)] aa.a\n"
       "    /**/ 0aaaaaaaaaaaaaaaaaaaaa a.aaa"},
      // An all-caps macro call before a control statement is no
      // annotation: broken off after it, the next run reads that statement
      // on a line of its own.
      {LK::ObjC, "Chromium",
       "_0000(aaaaaaaaa@(a)aaaaaaa\"a\"aaaaaaaaa(a)a)while(a)aaa>aaaaaaaaa(aa)aa",
       "_0000(aaaaaaaaa @(a) aaaaaaa \"a\" aaaaaaaaa(a) a) while (a) aaa >\n"
       "    aaaaaaaaa(aa) aa"},
      // A break right after an annotation call starts what follows afresh,
      // as the next run reads it: a line of its own.
      {LK::ObjC, "Google", "M(\n\n)aaaaa+", "M(\n\n)\naaaaa +"},
      // Nor before an Objective-C declaration or a Java base list.
      {LK::ObjC, "WebKit", "M()@property()", "M() @property()"},
      {LK::Java, "WebKit", "A(aa)extends", "A(aa) extends"},
      // Nor before a block comment: broken off after it, the comment
      // starts the next run's line, and what follows it is read anew.
      {LK::ObjC, "Chromium", "M()/**/-()", "M() /**/ - ()"},
      {LK::ObjC, "WebKit", "M()@interface a()", "M() @interface a()"},
      // Without a column limit an empty body joins a head that breaks next
      // to a block comment, as where the input breaks there.
      {LK::Cpp, "WebKit", "template<>/**/a{}", "template <>\n/**/ a { }"},
      {LK::JavaScript, "WebKit", "::\n''/**/=(){}",
       "::\n    '' /**/\n    = () { }"},
      // A token merged from parts, one of them running over a line splice,
      // is as wide as its last line: a comment the directive takes in below
      // the comment after it stays at or right of that comment.
      {LK::CSharp, "Microsoft", "#a\\\na?//\n  //", "#a\\\na? //\n   //"},
      // Below a line whose first token runs over a line splice, a comment
      // continues the section from the column after that token's last
      // line starts, as the next run's parser reads it.
      {LK::Java, "WebKit", "a//\na\\\na//\n//",
       "a //\n    a\\\na //\n    //"},
      // A comment held back where the text ends inside an enum's braces
      // stays in the line, as in a block's last line.
      {LK::Cpp, "Google",
       "enum{a(aaaa)0aaaaaaaa{//aaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "enum {\n  a(aaaa) 0aaaaaaaa {\n      //aaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // A directive's '#' is written in column 0 whatever the indent of its
      // line, here a '#' that a line splice starts a directive's physical
      // line with: the comment after it is measured from there, and the
      // comment below, which the directive did not take, stays left of it.
      {LK::Java, "GNU",
       "a\n#define a#a//"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n//",
       "a\n#define a"
       "                                                                     \\\n"
       "#a //aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n  //"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Input);
    FormatStyle Style;
    ASSERT_TRUE(getPredefinedStyle(C.StyleName, C.Language, &Style));
    Style.ReflowComments = false;
    std::string Once = formattest::formatWhole(C.Input, Style);
    EXPECT_EQ(C.Expected, Once);
    EXPECT_EQ(Once, formattest::formatWhole(Once, Style));
  }
}

} // namespace
