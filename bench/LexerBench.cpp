// Speed of the raw lexer in the whitespace-keeping mode the formatter uses,
// over a C++ file of about 100,000 lines.

#include "basic/LangOptions.h"
#include "basic/Token.h"
#include "lex/Lexer.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace quorl;

namespace {

// Times raw lexing of a synthetic C++ text, token by token up to the end of the file. The text is
// nine lines repeated in turn, built once before the timed loop. Each iteration sets up a lexer
// over pointers into that same string, so the string must stay alive and unchanged until the loop
// ends.
std::string cxxFile(unsigned Lines) {
  static const char *const Body[] = {
      "#include <vector>\n",
      "namespace demo {\n",
      "// A comment that explains the next function in a few words.\n",
      "template <typename T> int sum(const std::vector<T> &Values) {\n",
      "  int Total = 0x1F + 'c' + L\"wide\"[0];\n",
      "  for (auto &V : Values) Total += static_cast<int>(V) * 3.5e2;\n",
      "  /* block */ return Total >= 0 ? Total : -Total;\n",
      "}\n",
      "} // namespace demo\n",
  };
  std::string Out;
  for (unsigned I = 0; I != Lines; ++I)
    Out += Body[I % 9];
  return Out;
}

void BM_RawLexKeepWhitespace(benchmark::State &State) {
  std::string Text = cxxFile(unsigned(State.range(0)));
  LangOptions LangOpts;
  LangOpts.CxxSource = true;
  LangOpts.CxxStandard2011 = true;
  LangOpts.LineComments = true;
  int64_t Tokens = 0;
  for (auto _ : State) {
    // The start location is 1 because a raw encoding of 0 is what a freshly reset Token holds.
    Lexer L(SourceLocation::getFromRawEncoding(1), LangOpts, Text.data(),
            Text.data(), Text.data() + Text.size());
    L.SetKeepWhitespaceMode(true);
    Token Tok;
    // The test comes after the count, so the end-of-file token is counted too, once per iteration.
    do {
      L.LexFromRawLexer(Tok);
      ++Tokens;
    } while (!Tok.is(tok::end_of_file));
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
  State.counters["tokens"] = benchmark::Counter(
      double(Tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawLexKeepWhitespace)->Arg(100000);

} // namespace
