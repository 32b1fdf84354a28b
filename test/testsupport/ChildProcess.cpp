/*
 * Forks the test process and collects how the child ended and what it printed. The child points
 * its standard descriptors at the files of a Capture made before the fork, then runs the body or
 * the program; the parent waits in finish and reads the same files back. The expectInChild
 * functions carry assertion failures across the process boundary as the child's exit status.
 */
#include "test/testsupport/ChildProcess.h"

#include "support/CommandLine.h"
#include "support/raw_ostream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace testsupport {

namespace {

// Output goes to unnamed temporary files: no pipe can fill up while the
// parent waits.
struct Capture {
  FILE *Out = std::tmpfile();
  FILE *Err = std::tmpfile();
  FILE *In = std::tmpfile();
  ~Capture() {
    for (FILE *F : {Out, Err, In})
      if (F)
        std::fclose(F);
  }
  // For the child only. Stdio is flushed while descriptors 1 and 2 still lead to their old
  // targets, so earlier text stays out of the capture.
  void redirect() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (Out)
      ::dup2(fileno(Out), 1);
    if (Err)
      ::dup2(fileno(Err), 2);
    if (In)
      ::dup2(fileno(In), 0);
  }
  static std::string slurp(FILE *F) {
    std::string S;
    if (!F)
      return S;
    // The child's writes moved the file offset it shares with this stream, so reading has to go
    // back to the start.
    std::rewind(F);
    char Buf[4096];
    size_t N;
    while ((N = std::fread(Buf, 1, sizeof(Buf), F)) > 0)
      S.append(Buf, N);
    return S;
  }
};

// Exit status 3 gives 3; death by SIGABRT (6) gives 128 + 6 = 134.
int decodeStatus(int WaitStatus) {
  if (WIFEXITED(WaitStatus))
    return WEXITSTATUS(WaitStatus);
  if (WIFSIGNALED(WaitStatus))
    return 128 + WTERMSIG(WaitStatus);
  return -1;
}

// After a failed fork Pid is negative: there is no wait, and Status stays -1.
ChildResult finish(Capture &C, pid_t Pid) {
  ChildResult R;
  int WaitStatus = 0;
  if (Pid > 0) {
    pid_t Got;
    // A signal handled in the parent can interrupt the wait while the child still runs.
    do
      Got = ::waitpid(Pid, &WaitStatus, 0);
    while (Got < 0 && errno == EINTR);
    if (Got == Pid)
      R.Status = decodeStatus(WaitStatus);
  }
  R.Out = Capture::slurp(C.Out);
  R.Err = Capture::slurp(C.Err);
  return R;
}

void flushAll() {
  oxil::outs().flush();
  oxil::errs().flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

unsigned failuresSoFar() {
  const ::testing::TestInfo *Info =
      ::testing::UnitTest::GetInstance()->current_test_info();
  if (!Info)
    return 0;
  const ::testing::TestResult *Result = Info->result();
  unsigned Failed = 0;
  for (int I = 0, E = Result->total_part_count(); I != E; ++I)
    Failed += Result->GetTestPartResult(I).failed();
  return Failed;
}

} // namespace

ChildResult runInChild(const std::function<int()> &Body) {
  Capture C;
  // Text still buffered at the fork would exist in both processes and could be written twice.
  flushAll();
  pid_t Pid = ::fork();
  if (Pid == 0) {
    C.redirect();
    int Status = Body();
    // _exit runs no exit handlers and flushes no stdio buffers, so the output must be flushed
    // first.
    flushAll();
    ::_exit(Status);
  }
  return finish(C, Pid);
}

ChildResult runProgram(const std::string &Path,
                       const std::vector<std::string> &Argv,
                       const std::vector<std::string> &Env,
                       const std::string &Stdin) {
  Capture C;
  if (C.In && !Stdin.empty()) {
    std::fwrite(Stdin.data(), 1, Stdin.size(), C.In);
    std::fflush(C.In);
    // The child shares this file offset; left at the end, the program would see no input.
    std::rewind(C.In);
  }
  flushAll();
  pid_t Pid = ::fork();
  if (Pid == 0) {
    C.redirect();
    std::vector<char *> Args;
    for (const std::string &A : Argv)
      Args.push_back(const_cast<char *>(A.c_str()));
    Args.push_back(nullptr);
    std::vector<char *> Envp;
    for (char **E = environ; *E; ++E)
      Envp.push_back(*E);
    for (const std::string &E : Env)
      Envp.push_back(const_cast<char *>(E.c_str()));
    // execve needs both arrays null-terminated. It returns only on failure, and the child then
    // exits with 127.
    Envp.push_back(nullptr);
    ::execve(Path.c_str(), Args.data(), Envp.data());
    ::_exit(127);
  }
  return finish(C, Pid);
}

ChildResult expectInChild(const std::function<void()> &Body) {
  ChildResult R = runInChild([&] {
    // Only the child's own failures count, not those the test had before.
    unsigned Before = failuresSoFar();
    // A fatal assertion returns from Body alone, so the failures are still counted afterwards.
    Body();
    return failuresSoFar() != Before ? 1 : 0;
  });
  EXPECT_EQ(0, R.Status) << "the child failed; its output:\n"
                         << R.Out << "\nits standard error:\n"
                         << R.Err;
  return R;
}

ChildResult expectInChild(const std::vector<std::string> &Args,
                          const std::string &StderrPattern,
                          const std::function<void()> &Body) {
  ChildResult R = expectInChild([&] {
    parseArgs(Args);
    Body();
  });
  EXPECT_THAT(R.Err, ::testing::ContainsRegex(StderrPattern));
  return R;
}

void parseArgs(const std::vector<std::string> &Args) {
  std::vector<const char *> Argv{"prog"};
  for (const std::string &A : Args)
    Argv.push_back(A.c_str());
  oxil::cl::ParseCommandLineOptions(static_cast<int>(Argv.size()),
                                    Argv.data());
}

} // namespace testsupport
