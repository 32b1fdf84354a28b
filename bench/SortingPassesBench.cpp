// Speed of the sorting and fixing passes on large inputs: include sorting
// over 100,000 lines of include blocks (line by line, regex per line), Java
// imports, and the namespace end comment and using-declaration passes over
// 20,000 lines of C++ (each lexes and parses the whole text).

#include "format/Format.h"
#include "format/FormatStyle.h"
#include "format/NamespaceEndCommentsFixer.h"
#include "format/TokenAnalyzer.h"
#include "format/UsingDeclarationsSorter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace quorl;
using namespace quorl::format;

namespace {

/// Lines lines, block after block of Block unsorted lines built by Line
/// from a descending number, each block followed by Separator.
template <typename LineFn>
std::string blocks(unsigned Lines, unsigned Block, const char *Separator,
                   LineFn Line) {
  std::string Out;
  for (unsigned I = 0; I != Lines; ++I) {
    Out += Line(Lines - I);
    if (I % Block == Block - 1)
      Out += Separator;
  }
  return Out;
}

void sortWhole(benchmark::State &State, const FormatStyle &Style,
               const std::string &Text, const char *FileName) {
  std::vector<tooling::Range> Ranges{
      tooling::Range(0, static_cast<unsigned>(Text.size()))};
  for (auto _ : State)
    benchmark::DoNotOptimize(sortIncludes(Style, Text, Ranges, FileName));
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}

void BM_SortCppIncludes(benchmark::State &State) {
  FormatStyle Style;
  getPredefinedStyle("Google", FormatStyle::LanguageKind::Cpp, &Style);
  std::string Text = blocks(
      unsigned(State.range(0)), 20, "\nint x;\n", [](unsigned N) {
        return (N % 3 ? "#include \"dir/file" : "#include <sys/file") +
               std::to_string(N) + (N % 3 ? ".h\"\n" : ".h>\n");
      });
  sortWhole(State, Style, Text, "bench.cc");
}
BENCHMARK(BM_SortCppIncludes)->Arg(100000);

// Mostly code, as real files are: one include every 50 lines.
void BM_SortCppIncludesInCode(benchmark::State &State) {
  FormatStyle Style;
  getPredefinedStyle("Google", FormatStyle::LanguageKind::Cpp, &Style);
  std::string Text = blocks(
      unsigned(State.range(0)), 49, "#include \"a.h\"\n", [](unsigned N) {
        return "  int value" + std::to_string(N) + " = f(x, y) + g(z);\n";
      });
  sortWhole(State, Style, Text, "bench.cc");
}
BENCHMARK(BM_SortCppIncludesInCode)->Arg(100000);

void BM_SortJavaImports(benchmark::State &State) {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Java);
  Style.SortIncludes = true;
  Style.JavaImportGroups = {"com", "org"};
  std::string Text = blocks(
      unsigned(State.range(0)), 10, "// a comment\n", [](unsigned N) {
        return std::string(N % 2 ? "import com.a" : "import org.b") +
               std::to_string(N) + ".X;\n";
      });
  sortWhole(State, Style, Text, "Bench.java");
}
BENCHMARK(BM_SortJavaImports)->Arg(100000);

template <typename Pass>
void runPass(benchmark::State &State, const std::string &Text) {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Cpp);
  std::vector<tooling::Range> Ranges{
      tooling::Range(0, static_cast<unsigned>(Text.size()))};
  Environment Env(Text, "bench.cc", Ranges);
  for (auto _ : State)
    benchmark::DoNotOptimize(Pass(Env, Style).process());
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}

std::string namespacesAndUsings(unsigned Lines) {
  return blocks(Lines, 8, "}\nnamespace n {\n", [](unsigned N) {
    return "using a::b" + std::to_string(N) + ";\n";
  });
}

void BM_NamespaceEndComments(benchmark::State &State) {
  runPass<NamespaceEndCommentsFixer>(
      State, "namespace n {\n" + namespacesAndUsings(unsigned(State.range(0))) +
                 "}\n");
}
BENCHMARK(BM_NamespaceEndComments)->Arg(20000);

void BM_SortUsingDeclarations(benchmark::State &State) {
  runPass<UsingDeclarationsSorter>(
      State, "namespace n {\n" + namespacesAndUsings(unsigned(State.range(0))) +
                 "}\n");
}
BENCHMARK(BM_SortUsingDeclarations)->Arg(20000);

} // namespace
