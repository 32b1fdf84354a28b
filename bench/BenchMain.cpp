// The entry point of the benchmark program; the benchmarks themselves are
// in the other files of this directory.

#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
