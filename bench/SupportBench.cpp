// Speed of the support library's hot paths on real-sized inputs: searching
// text, reading files into buffers, string-keyed maps, regular expressions
// and rope edits. Run: build/opt/quorl_bench [--benchmark_filter=...]

#include "rewrite/RewriteRope.h"
#include "support/FileSystem.h"
#include "support/MemoryBuffer.h"
#include "support/Path.h"
#include "support/SmallString.h"
#include "support/Regex.h"
#include "support/StringMap.h"
#include "support/StringRef.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace oxil;

namespace {

/// About N bytes of source-like text: identifiers, spaces and line ends.
std::string sourceText(size_t N) {
  // The fixed seed gives the same text on every run, which keeps timings comparable.
  std::mt19937 Rng(42);
  static const char *const Words[] = {"int",   "return", "value", "for",
                                      "(",     ")",      "{",     "}",
                                      "const", "x",      "=",     ";"};
  std::string Out;
  // The loop stops at the first size of N or more. The longest word and its separator take 7
  // bytes, so the text ends at most 6 bytes past N and fits the reservation.
  Out.reserve(N + 16);
  while (Out.size() < N) {
    Out += Words[Rng() % 12];
    Out += (Rng() % 8 == 0) ? '\n' : ' ';
  }
  return Out;
}

void BM_StringRefFind(benchmark::State &State) {
  std::string Text = sourceText(size_t(State.range(0)));
  StringRef Hay(Text);
  // The words of the needle are not in the word table, so no search can succeed and stop early.
  for (auto _ : State)
    benchmark::DoNotOptimize(Hay.find("not present in the text"));
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}
BENCHMARK(BM_StringRefFind)->Arg(1 << 16)->Arg(1 << 20);

void BM_MemoryBufferGetFile(benchmark::State &State) {
  std::string Text = sourceText(size_t(State.range(0)));
  // In the temporary directory the environment names.
  SmallString<128> Model;
  sys::path::system_temp_directory(/*ErasedOnReboot=*/true, Model);
  sys::path::append(Model, "quorl-bench-%%%%%%%%");
  SmallString<128> Path;
  int FD = -1;
  // The write is reached only when the file was created, and a short write counts as a failure
  // too.
  if (sys::fs::createUniqueFile(Model, FD, Path) ||
      write(FD, Text.data(), Text.size()) != ssize_t(Text.size())) {
    State.SkipWithError("cannot write the input file");
    return;
  }
  close(FD);
  // Each iteration opens the file by name and drops its buffer at the end of the body, so
  // releasing it is timed as well.
  for (auto _ : State) {
    ErrorOr<std::unique_ptr<MemoryBuffer>> B = MemoryBuffer::getFile(Path);
    benchmark::DoNotOptimize(B);
  }
  // The file can go only now, since every iteration above reads it again.
  unlink(Path.c_str());
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}
BENCHMARK(BM_MemoryBufferGetFile)->Arg(4096)->Arg(1 << 22);

void BM_StringMapInsertLookup(benchmark::State &State) {
  std::vector<std::string> Keys;
  // The keys are built ahead of the timed loop, so making the strings is not measured.
  for (int64_t I = 0; I != State.range(0); ++I)
    Keys.push_back("identifier_" + std::to_string(I));
  for (auto _ : State) {
    // Starting from an empty map makes each iteration pay for growth and destruction.
    StringMap<unsigned> Map;
    for (const std::string &K : Keys)
      ++Map[K];
    // Every key was just inserted, so only successful lookups are measured.
    for (const std::string &K : Keys)
      benchmark::DoNotOptimize(Map.find(K));
  }
  // One item is an insertion plus a lookup of the same key.
  State.SetItemsProcessed(int64_t(State.iterations()) * State.range(0));
}
BENCHMARK(BM_StringMapInsertLookup)->Arg(1000)->Arg(100000);

void BM_RegexMatchLines(benchmark::State &State) {
  // Compiled once, outside the loop, so only matching is timed.
  Regex R("^#include[ \t]*[<\"](gtest|gmock)/");
  // Only the first line matches; the next two fail after the opening quote or bracket, and the
  // last at its first character.
  std::vector<std::string> Lines = {"#include <gtest/gtest.h>",
                                    "#include \"support/StringRef.h\"",
                                    "#include <vector>", "int main() {}"};
  for (auto _ : State)
    for (const std::string &L : Lines)
      benchmark::DoNotOptimize(R.match(L));
  State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(Lines.size()));
}
BENCHMARK(BM_RegexMatchLines);

void BM_RopeRandomEdits(benchmark::State &State) {
  std::string Text = sourceText(size_t(State.range(0)));
  // The generator lives outside the loop, so later iterations continue its sequence and edit at
  // other offsets.
  std::mt19937 Rng(7);
  for (auto _ : State) {
    // The rope is rebuilt each time so that edits do not pile up across iterations; filling it is
    // part of the time.
    quorl::RewriteRope Rope;
    Rope.assign(Text.data(), Text.data() + Text.size());
    for (int I = 0; I != 10000; ++I) {
      // The added 1 lets the offset equal the size, which is a valid place to insert but has
      // nothing to erase, hence the check below. It also avoids a remainder by zero on an empty
      // rope.
      unsigned Offset = Rng() % (Rope.size() + 1);
      if (I % 2)
        Rope.insert(Offset, "  ", "  " + 2);
      else if (Offset < Rope.size())
        Rope.erase(Offset, 1);
    }
    benchmark::DoNotOptimize(Rope.size());
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * 10000);
}
BENCHMARK(BM_RopeRandomEdits)->Arg(1 << 20);

} // namespace


