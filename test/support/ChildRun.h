//===- ChildRun.h - Running a test body in a child process ------*- C++ -*-===//
//
// Option values, signal handlers and managed statics are process-wide, so
// tests that set them run in a forked child that parses its own command
// line first and leaves the parent untouched.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_SUPPORT_CHILDRUN_H
#define QUORL_TEST_SUPPORT_CHILDRUN_H

#include "support/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

/// Parses "prog" followed by Args as the command line (a bad option ends
/// the process with status 1).
inline void parseArgs(const std::vector<std::string> &Args) {
  std::vector<const char *> Argv{"prog"};
  for (const std::string &A : Args)
    Argv.push_back(A.c_str());
  oxil::cl::ParseCommandLineOptions(static_cast<int>(Argv.size()),
                                    Argv.data());
}

/// The whole contents of a file, empty when it cannot be read.
inline std::string readFile(const std::string &Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

/// Runs Body in a child after parsing Args; the child must end with
/// status 0 and write to standard error what StderrRe (a pattern) allows.
template <typename Fn>
void runInChild(const std::vector<std::string> &Args,
                const std::string &StderrRe, Fn Body) {
  EXPECT_EXIT(
      {
        parseArgs(Args);
        Body();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), StderrRe);
}

} // namespace testing_support

#endif // QUORL_TEST_SUPPORT_CHILDRUN_H
