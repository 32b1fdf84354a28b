//===- FuzzMain.cpp - The AFL++ driver of the fuzz targets ----------------===//
//
// quorl-fuzz TARGET           runs under afl-fuzz: one input on standard
//                             input per run (the fork server starts runs);
// quorl-fuzz TARGET FILE...   runs each file once and reports a failed
//                             property on standard error.
// A failed property aborts, so the fuzzer records the input as a crash.
//
//===----------------------------------------------------------------------===//

#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

static bool readFile(const char *Path, std::vector<unsigned char> &Out) {
  FILE *F = std::fopen(Path, "rb");
  if (!F)
    return false;
  unsigned char Buf[65536];
  size_t N;
  while ((N = std::fread(Buf, 1, sizeof(Buf), F)) > 0)
    Out.insert(Out.end(), Buf, Buf + N);
  std::fclose(F);
  return true;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quorl-fuzz TARGET [FILE...]\n");
    return 2;
  }
  quorl::fuzz::FuzzTarget Run = quorl::fuzz::findTarget(argv[1]);
  if (!Run) {
    std::fprintf(stderr, "quorl-fuzz: no target '%s'\n", argv[1]);
    return 2;
  }

  if (argc > 2) {
    int Status = 0;
    for (int I = 2; I < argc; ++I) {
      std::vector<unsigned char> Data;
      if (!readFile(argv[I], Data)) {
        std::fprintf(stderr, "quorl-fuzz: cannot read '%s'\n", argv[I]);
        Status = 2;
        continue;
      }
      std::string Problem = Run(Data.data(), Data.size());
      if (!Problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[I], Problem.c_str());
        Status = 1;
      }
    }
    return Status;
  }

  std::vector<unsigned char> Data;
  unsigned char Buf[65536];
  ssize_t N;
  while ((N = read(0, Buf, sizeof(Buf))) > 0)
    Data.insert(Data.end(), Buf, Buf + N);
  std::string Problem = Run(Data.data(), Data.size());
  if (!Problem.empty()) {
    std::fprintf(stderr, "quorl-fuzz: %s\n", Problem.c_str());
    std::abort();
  }
  return 0;
}
