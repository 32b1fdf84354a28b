// Speed of the format token lexer over files of about 100,000 lines: C++,
// and JavaScript with regular expressions and template strings, whose
// literals the lexer scans by itself and restarts the raw lexer behind.

#include "format/FormatStyle.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnalyzer.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace quorl;
using namespace quorl::format;

namespace {

// Builds a large text by cycling through a short array of lines, then times lexing all of it once
// per iteration. Each benchmark supplies its lines, their count and the language, and lexFile does
// the measuring. The text, style and Environment are made once before the timed loop, while the
// lexer is made anew inside it.
std::string repeatLines(const char *const *Body, unsigned Count,
                        unsigned Lines) {
  std::string Out;
  for (unsigned I = 0; I != Lines; ++I)
    Out += Body[I % Count];
  return Out;
}

void lexFile(benchmark::State &State, const std::string &Text,
             FormatStyle::LanguageKind Language) {
  FormatStyle Style = getOXILStyle(Language);
  Environment Env(Text, "bench", {});
  int64_t Tokens = 0;
  for (auto _ : State) {
    // A new lexer each time makes every iteration start from the beginning of the file; its
    // construction is therefore part of the measured time.
    FormatTokenLexer Lexer(Env.getSourceManager(), Env.getFileID(), 0, Style,
                           encoding::Encoding::UTF8);
    Tokens += static_cast<int64_t>(Lexer.lex().size());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
  // Tokens already sums over all iterations, so unlike the byte count it needs no multiplying;
  // kIsRate divides it by the elapsed time.
  State.counters["tokens"] =
      benchmark::Counter(double(Tokens), benchmark::Counter::kIsRate);
}

void BM_FormatTokenLexerCpp(benchmark::State &State) {
  static const char *const Body[] = {
      "#include <vector>\n",
      "namespace demo {\n",
      "// A comment that explains the next function in a few words.   \n",
      "template <typename T> int sum(const std::vector<std::vector<T>> &V) {\n",
      "  int Total = 0x1F + 'c' + L\"wide\"[0] << 2;\n",
      "  for (auto &X : V) Total += static_cast<int>(X.size()) * 3.5e2;\n",
      "\t/* block */ return Total >= 0 ? Total : -Total; \\\n",
      "}\n",
      "} // namespace demo\n",
  };
  // The count must equal the number of entries in Body, or the index runs past the array. 100000
  // lines make 11111 full rounds plus one extra first line.
  lexFile(State, repeatLines(Body, 9, unsigned(State.range(0))),
          FormatStyle::LanguageKind::Cpp);
}
BENCHMARK(BM_FormatTokenLexerCpp)->Arg(100000);

void BM_FormatTokenLexerJavaScript(benchmark::State &State) {
  // The slashes in [/] and \/ do not end the regular expression, while those after x++ and (++y)
  // are divisions.
  static const char *const Body[] = {
      "import {a, b} from './module';\n",
      "const re = /ab[/]c\\/d/g, x = a === b ? a ?? b : a?.c;\n",
      "const s = `value ${x + `inner ${y}`} and ${ {k: 1}.k } end`;\n",
      "function f(p) { return p ** 2 >>> 1; }  // trailing\n",
      "let q = x++ / 2, r = (++y) / 3;\n",
  };
  lexFile(State, repeatLines(Body, 5, unsigned(State.range(0))),
          FormatStyle::LanguageKind::JavaScript);
}
BENCHMARK(BM_FormatTokenLexerJavaScript)->Arg(100000);

} // namespace
