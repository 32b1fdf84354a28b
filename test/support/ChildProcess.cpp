/*
 * Forks a child, points its standard output and error at temporary files, and returns what it
 * wrote along with its status. Both run functions share the same path: create the Capture, fork,
 * redirect in the child, then let finish wait and collect in the parent.
 */
#include "ChildProcess.h"

#include "support/raw_ostream.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace quorltest {

namespace {

// Output goes to unnamed temporary files: no pipe can fill up while the
// parent waits.
struct Capture {
  FILE *Out = std::tmpfile();
  FILE *Err = std::tmpfile();
  ~Capture() {
    std::fclose(Out);
    std::fclose(Err);
  }
  void redirect() {
    // Flushing before dup2 keeps text buffered before the fork out of the captured files.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(fileno(Out), 1);
    dup2(fileno(Err), 2);
  }
  static std::string slurp(FILE *F) {
    std::string S;
    // The child inherited this descriptor and shares its file offset, which its writes have moved
    // to the end.
    std::rewind(F);
    char Buf[4096];
    size_t N;
    while ((N = std::fread(Buf, 1, sizeof(Buf), F)) > 0)
      S.append(Buf, N);
    return S;
  }
};

int decodeStatus(int WaitStatus) {
  if (WIFEXITED(WaitStatus))
    return WEXITSTATUS(WaitStatus);
  // Signal 6, for example, gives 134.
  if (WIFSIGNALED(WaitStatus))
    return 128 + WTERMSIG(WaitStatus);
  return -1;
}

ChildResult finish(Capture &C, pid_t Pid) {
  ChildResult R;
  int WaitStatus = 0;
  // If fork failed, Pid is -1 and Status keeps its default of -1. Waiting comes first so that the
  // child's output is complete when it is read.
  if (Pid > 0 && waitpid(Pid, &WaitStatus, 0) == Pid)
    R.Status = decodeStatus(WaitStatus);
  R.Out = Capture::slurp(C.Out);
  R.Err = Capture::slurp(C.Err);
  return R;
}

} // namespace

ChildResult runInChild(const std::function<int()> &Body) {
  Capture C;
  // Empties the library's buffers before fork, or the child would inherit the pending text and
  // write it a second time.
  oxil::outs().flush();
  oxil::errs().flush();
  pid_t Pid = fork();
  if (Pid == 0) {
    C.redirect();
    int Status = Body();
    oxil::outs().flush();
    oxil::errs().flush();
    std::fflush(stdout);
    // _exit skips the exit handlers and static destructors inherited from the parent, and also
    // stdio's own flush, hence the explicit flushes above.
    _exit(Status);
  }
  return finish(C, Pid);
}

ChildResult runProgram(const std::string &Path,
                       const std::vector<std::string> &Argv,
                       const std::vector<std::string> &Env) {
  Capture C;
  pid_t Pid = fork();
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
    Envp.push_back(nullptr);
    execve(Path.c_str(), Args.data(), Envp.data());
    // Reached only when execve fails, and 127 is also the shell's status for a command not found.
    _exit(127);
  }
  return finish(C, Pid);
}

std::string readFile(const std::string &Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

} // namespace quorltest
