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

struct Row {
  const char *Name;
  const char *Input;
  const char *Output;
  const char *Diags; // texts, one per line
};

void runRows(const Row *Rows, size_t N, Preset P, unsigned Mods = None,
             std::initializer_list<unsigned> Enabled = {}) {
  for (size_t I = 0; I != N; ++I) {
    const Row &R = Rows[I];
    SCOPED_TRACE(R.Name);
    PreprocessorFixture F;
    F.LangOpts = makeOptions(P, Mods);
    for (unsigned ID : Enabled)
      F.enable(ID);
    EXPECT_EQ(R.Output, F.preprocess(R.Input));
    EXPECT_EQ(R.Diags, F.diagTexts());
  }
}

TEST(MacroExpansionTest, Basics) {
  static const Row Rows[] = {
      {"plain", "int x;\n", "int x;", ""},
      {"object-like", "#define N 42\nint a = N;\n", "int a = 42;", ""},
      {"function-like", "#define F(a, b) a + b\nF(1, 2)\n", "1 + 2", ""},
      {"nested", "#define A B\n#define B C\n#define C 7\nA\n", "7", ""},
  };
  runRows(Rows, sizeof(Rows) / sizeof(Rows[0]), CXX17);
}

} // namespace
