//===- ChildProcess.h - Test code and programs in a child -------*- C++ -*-===//
//
// Option values, signal handlers, managed statics and the exit status are
// process-wide, so tests of code that sets them, or ends the process, run it
// in a forked child with its standard output and standard error captured,
// leaving the test binary's own state untouched whatever the test order.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_TESTSUPPORT_CHILDPROCESS_H
#define QUORL_TEST_TESTSUPPORT_CHILDPROCESS_H

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ChildResult {
  int Status = -1; // exit status, or 128 + signal number
  std::string Out; // standard output
  std::string Err; // standard error
};

/// Forks; the child runs Body and exits with its result after flushing the
/// library's and the C library's streams (Body may also end the process
/// itself).
ChildResult runInChild(const std::function<int()> &Body);

/// Runs the program at Path with the given argument vector (argument 0
/// included) and extra NAME=VALUE environment entries added to this
/// process's environment. Standard input is empty.
ChildResult runProgram(const std::string &Path,
                       const std::vector<std::string> &Argv,
                       const std::vector<std::string> &Env = {},
                       const std::string &Stdin = "");

/// Runs Body in a child where test assertions work as usual; the calling
/// test fails, showing the child's output, when one failed there or the
/// child ended in any other way than by returning. The result is returned
/// for further checks of the child's output.
ChildResult expectInChild(const std::function<void()> &Body);

/// The same after parsing Args as the child's command line (see parseArgs);
/// the child's standard error must also contain a match of the pattern
/// StderrPattern (use "^$" for none, exactly(Text) for one text).
ChildResult expectInChild(const std::vector<std::string> &Args,
                          const std::string &StderrPattern,
                          const std::function<void()> &Body);

/// Parses "prog" followed by Args as the process's command line (a bad
/// option ends the process with status 1): for use inside a child.
void parseArgs(const std::vector<std::string> &Args);

} // namespace testsupport

#endif // QUORL_TEST_TESTSUPPORT_CHILDPROCESS_H
