//===- LineJoinerTest.cpp - Merging short lines into one ------------------===//

#include "test/format/FormatTestSupport.h"

#include "format/FormatStyle.h"

#include <gtest/gtest.h>

#include <string>

using namespace oxil;
using namespace quorl;
using namespace quorl::format;
using formattest::formatWhole;

namespace {

// Extra follows the shared options as further configuration lines, so a row names only what it
// tests. The shared options switch off edits to comments, strings, escaped newlines and using
// declarations, which would otherwise mix with the effect of merging lines.
FormatStyle styleWith(StringRef Extra) {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Cpp);
  std::string Text = "AlignTrailingComments: false\n"
                     "AlignEscapedNewlines: DontAlign\n"
                     "ReflowComments: false\n"
                     "BreakStringLiterals: false\n"
                     "FixNamespaceComments: false\n"
                     "SortUsingDeclarations: false\n" +
                     Extra.str();
  // The text is parsed on top of the style above, so options it does not name keep their OXIL
  // values. A failure prints the whole text, which shows the row's options, and the test carries
  // on.
  std::error_code EC = parseConfiguration(Text, &Style);
  EXPECT_FALSE(EC) << Text;
  return Style;
}

// Style holds the row's configuration lines for styleWith and is empty when the shared ones are
// enough.
struct JoinCase {
  const char *Name;
  const char *Style;
  const char *Input;
  const char *Expected;
};

// Widths decide some rows. "int f() { return 12345678; }" needs 28 columns against a limit of 20,
// so its body stays apart. With a limit of 30, the head of the empty function needs 36 columns up
// to its closing parenthesis and is wrapped, but {} still joins its last line. A block after an if
// joins only when short blocks and short ifs are both allowed. WithoutElse leaves an if with an
// else split, while Always joins its first branch and keeps the else body below.
const JoinCase JoinCases[] = {
    // Functions.
    {"a short function joins its body", "",
     "int f() {\n  return 1;\n}\n", "int f() { return 1; }\n"},
    {"no short functions", "AllowShortFunctionsOnASingleLine: None",
     "int f() { return 1; }\n", "int f() {\n  return 1;\n}\n"},
    {"an empty body joins even past the limit",
     "ColumnLimit: 30\nAllowShortFunctionsOnASingleLine: Empty",
     "void f(int aaaaaaaaa, int bbbbbbbbb) {\n}\n",
     "void f(int aaaaaaaaa,\n       int bbbbbbbbb) {}\n"},
    {"Empty keeps a body with statements apart",
     "AllowShortFunctionsOnASingleLine: Empty",
     "int f() { return 1; }\n", "int f() {\n  return 1;\n}\n"},
    {"InlineOnly joins inside a class only",
     "AllowShortFunctionsOnASingleLine: InlineOnly",
     "class A {\n  int f() {\n    return 1;\n  }\n};\nint g() { return 2; }\n",
     "class A {\n  int f() { return 1; }\n};\nint g() {\n  return 2;\n}\n"},
    {"a body that does not fit stays apart", "ColumnLimit: 20",
     "int f() { return 12345678; }\n", "int f() {\n  return 12345678;\n}\n"},
    {"a function brace on its own line joins the head",
     "BreakBeforeBraces: Allman",
     "void f()\n{\n}\nint g() { return 1; }\n",
     "void f() {}\nint g() { return 1; }\n"},

    // Records and namespaces.
    {"a record body never joins", "", "class A { int a; };\n",
     "class A {\n  int a;\n};\n"},
    {"an empty record body stays on the head's line", "", "class A {};\n",
     "class A {};\n"},
    {"an extern C block never joins", "",
     "extern \"C\" {\nint a;\n}\n", "extern \"C\" {\nint a;\n}\n"},
    {"compact namespaces join openings and closings", "CompactNamespaces: true",
     "namespace a {\nnamespace b {\nint x;\n}\n}\n",
     "namespace a { namespace b {\nint x;\n}}\n"},
    {"namespaces stay apart by default", "",
     "namespace a { namespace b {\nint x;\n}}\n",
     "namespace a {\nnamespace b {\nint x;\n}\n}\n"},

    // Control statements.
    {"short ifs off", "",
     "void f() {\n  if (a) b();\n}\n", "void f() {\n  if (a)\n    b();\n}\n"},
    {"short ifs without else", "AllowShortIfStatementsOnASingleLine: WithoutElse",
     "void f() {\n  if (a)\n    b();\n  if (c)\n    d();\n  else\n    e();\n}\n",
     "void f() {\n  if (a) b();\n  if (c)\n    d();\n  else\n    e();\n}\n"},
    {"short ifs always", "AllowShortIfStatementsOnASingleLine: Always",
     "void f() {\n  if (c)\n    d();\n  else\n    e();\n}\n",
     "void f() {\n  if (c) d();\n  else\n    e();\n}\n"},
    {"short loops", "AllowShortLoopsOnASingleLine: true",
     "void f() {\n  while (a)\n    b();\n  for (;;)\n    c();\n}\n",
     "void f() {\n  while (a) b();\n  for (;;) c();\n}\n"},
    {"a short block after if", 
     "AllowShortBlocksOnASingleLine: Always\n"
     "AllowShortIfStatementsOnASingleLine: WithoutElse",
     "void f() {\n  if (a) {\n    b();\n  }\n}\n",
     "void f() {\n  if (a) { b(); }\n}\n"},
    {"short blocks need short ifs too", "AllowShortBlocksOnASingleLine: Always",
     "void f() {\n  if (a) { b(); }\n}\n",
     "void f() {\n  if (a) {\n    b();\n  }\n}\n"},
    {"an empty block after while", "AllowShortBlocksOnASingleLine: Empty",
     "void f() {\n  while (a) {\n  }\n}\n", "void f() {\n  while (a) {}\n}\n"},

    // Case labels.
    {"a case label with two statements joins; with three it does not",
     "AllowShortCaseLabelsOnASingleLine: true",
     "void f() {\n  switch (a) {\n  case 1:\n    x();\n    break;\n"
     "  case 2:\n    x();\n    y();\n    break;\n  }\n}\n",
     "void f() {\n  switch (a) {\n  case 1: x(); break;\n"
     "  case 2:\n    x();\n    y();\n    break;\n  }\n}\n"},
    {"case labels stay apart by default", "",
     "void f() {\n  switch (a) {\n  case 1: x(); break;\n  }\n}\n",
     "void f() {\n  switch (a) {\n  case 1:\n    x();\n    break;\n  }\n}\n"},

    // No column limit: only what already shares a line.
    {"no column limit keeps a split body apart", "ColumnLimit: 0",
     "int f() {\n  return 1;\n}\nint g() { return 2; }\n",
     "int f() {\n  return 1;\n}\nint g() { return 2; }\n"},
};

// In the last row f and g have bodies of the same form, but f comes split and g joined. With a
// column limit of 0 both stay as written, so there the input layout decides instead of the width.
TEST(LineJoinerTest, MergesShortLines) {
  for (const JoinCase &Case : JoinCases) {
    SCOPED_TRACE(Case.Name);
    FormatStyle Style = styleWith(Case.Style);
    EXPECT_EQ(Case.Expected, formatWhole(Case.Input, Style));
    // Formatting the expected text again must not change it: a line merged in the first run has to
    // come out merged again, and one kept apart has to stay apart.
    EXPECT_EQ(Case.Expected, formatWhole(Case.Expected, Style));
  }
}

} // namespace
