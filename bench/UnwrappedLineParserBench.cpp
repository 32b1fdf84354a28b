// Speed of the unwrapped-line parser over files of about 100,000 lines: C++
// with blocks, lambdas, braced lists, comments and conditionals; a long
// braced table with a comment on every row, where a comment test that
// walked its whole line would make the parse quadratic; and JavaScript,
// whose every line break is tested for an automatic semicolon; and a header
// of nested conditionals, parsed once per combination of branches, where
// any cost per run that grows with the text is paid hundreds of times.

#include "format/FormatStyle.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnalyzer.h"
#include "format/UnwrappedLineParser.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace quorl;
using namespace quorl::format;

namespace {

class CountingConsumer : public UnwrappedLineConsumer {
public:
  void consumeUnwrappedLine(const UnwrappedLine &) override { ++Lines; }
  void setMatchingClosingBlockLine(size_t, size_t) override {}
  void finishRun() override {}
  int64_t Lines = 0;
};

std::string repeatLines(const char *const *Body, unsigned Count,
                        unsigned Lines) {
  std::string Out;
  for (unsigned I = 0; I != Lines; ++I)
    Out += Body[I % Count];
  return Out;
}

void parseFile(benchmark::State &State, const std::string &Text,
               FormatStyle::LanguageKind Language) {
  FormatStyle Style = getOXILStyle(Language);
  Environment Env(Text, "bench", {});
  FormatTokenLexer Lexer(Env.getSourceManager(), Env.getFileID(), 0, Style,
                         encoding::Encoding::UTF8);
  oxil::ArrayRef<FormatToken *> Tokens = Lexer.lex();
  CountingConsumer Consumer;
  for (auto _ : State) {
    UnwrappedLineParser Parser(Style, Lexer.getKeywords(), 0, Tokens,
                               Consumer);
    Parser.parse();
  }
  State.SetItemsProcessed(int64_t(State.iterations()) *
                          int64_t(Tokens.size()));
  State.counters["lines"] = double(Consumer.Lines);
}

void BM_UnwrappedLineParserCpp(benchmark::State &State) {
  static const char *const Body[] = {
      "namespace demo {\n",
      "// A comment that explains the next function.\n",
      "template <typename T> int sum(const std::vector<T> &V) {\n",
      "  int Total = 0; // running total\n",
      "  auto F = [&](const T &X) -> int { return X.size(); };\n",
      "  std::vector<int> W{1, 2, 3};\n",
      "#if defined(FAST)\n",
      "  for (auto &X : V) Total += F(X);\n",
      "#endif\n",
      "  switch (Total) {\n",
      "  case 0:\n",
      "    return -1;\n",
      "  default:\n",
      "    break;\n",
      "  }\n",
      "  return Total;\n",
      "}\n",
      "} // namespace demo\n",
  };
  parseFile(State, repeatLines(Body, 18, unsigned(State.range(0))),
            FormatStyle::LanguageKind::Cpp);
}
BENCHMARK(BM_UnwrappedLineParserCpp)->Arg(100000);

void BM_UnwrappedLineParserCommentedTable(benchmark::State &State) {
  std::string Text = "int Table[] = {\n";
  for (int64_t I = 0; I != State.range(0); ++I)
    Text += "    " + std::to_string(I) + ", // row " + std::to_string(I) +
            "\n";
  Text += "};\n";
  parseFile(State, Text, FormatStyle::LanguageKind::Cpp);
}
BENCHMARK(BM_UnwrappedLineParserCommentedTable)->Arg(100000);

void BM_UnwrappedLineParserJavaScript(benchmark::State &State) {
  static const char *const Body[] = {
      "import {a, b} from './module';\n",
      "const x = a\n",
      "  .then((v) => {\n",
      "    return v + 1\n",
      "  })\n",
      "let y = {k: 1, f() { return 2; }}\n",
      "++y.k\n",
      "function g(p) { return p * 2; }\n",
  };
  parseFile(State, repeatLines(Body, 8, unsigned(State.range(0))),
            FormatStyle::LanguageKind::JavaScript);
}
BENCHMARK(BM_UnwrappedLineParserJavaScript)->Arg(100000);

// Each block nests three conditionals with two or three branches; the
// branch counts multiply to 72 runs over the whole text.
void BM_UnwrappedLineParserConditionals(benchmark::State &State) {
  static const char *const Block[] = {
      "#if defined(A)\n",
      "struct S { int a = 1; void f() { if (a) g([&] { return a; }); } };\n",
      "#  ifdef B\n",
      "inline int h(int x) { return x + 1; }\n",
      "#  elif C\n",
      "inline int h(int x) {\n  switch (x) { case 0: return 1; }\n",
      "  return 2;\n}\n",
      "#    if D\n",
      "std::vector<int> V{1, 2, 3}; // values\n",
      "#    elif E\n",
      "int V[] = {4, 5};\n",
      "#    else\n",
      "#      define V_EMPTY 1\n",
      "#    endif\n",
      "#  else\n",
      "namespace n { int h(int); } // namespace n\n",
      "#  endif\n",
      "#elif F\n",
      "template <typename T> T id(T t) { return t; }\n",
      "#else\n",
      "// nothing here\n",
      "#endif\n",
      "int use(int y) { return y * 2; }\n",
  };
  parseFile(State, repeatLines(Block, 23, unsigned(State.range(0))),
            FormatStyle::LanguageKind::Cpp);
}
BENCHMARK(BM_UnwrappedLineParserConditionals)->Arg(5000);

} // namespace
