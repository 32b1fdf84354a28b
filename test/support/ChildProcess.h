// Runs a piece of test code, or a helper program, in a child process with
// its standard output and standard error captured, for tests of code that
// registers process-wide state or ends the process.

#ifndef QUORL_TEST_SUPPORT_CHILDPROCESS_H
#define QUORL_TEST_SUPPORT_CHILDPROCESS_H

#include <functional>
#include <string>
#include <vector>

namespace quorltest {

struct ChildResult {
  int Status = -1; // exit status, or 128 + signal number
  std::string Out;
  std::string Err;
};

/// Forks; the child runs Body and exits with its result after flushing the
/// library's streams (Body may also end the process itself).
ChildResult runInChild(const std::function<int()> &Body);

/// Runs the program at Path with the given argument vector (argument 0
/// included) and extra NAME=VALUE environment entries.
ChildResult runProgram(const std::string &Path,
                       const std::vector<std::string> &Argv,
                       const std::vector<std::string> &Env = {});

/// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string &Path);

} // namespace quorltest

#endif // QUORL_TEST_SUPPORT_CHILDPROCESS_H
