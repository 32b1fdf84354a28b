// The quorl-format program end to end, run as a child process the way a user
// runs it: start-up on an empty file, one large C++ file in the Google style
// to standard output, and in-place formatting of a copy of this repository's
// headers. Peak memory of the child is reported as a counter.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The directory of the benchmark program, build/<config>/.
std::string buildDir() {
  char Buffer[PATH_MAX];
  ssize_t N = readlink("/proc/self/exe", Buffer, sizeof(Buffer) - 1);
  if (N <= 0)
    return "";
  std::string Self(Buffer, size_t(N));
  return Self.substr(0, Self.rfind('/'));
}

// The tool sits in bin/ beside the benchmark program.
std::string toolPath() { return buildDir() + "/bin/quorl-format"; }

// Runs the tool with standard output to /dev/null; the peak resident size
// of the child in kilobytes, or -1 when it could not run or failed.
long runTool(const std::vector<std::string> &Args) {
  static const std::string Tool = toolPath();
  pid_t Pid = fork();
  if (Pid == 0) {
    int Null = open("/dev/null", O_WRONLY);
    dup2(Null, 1);
    std::vector<char *> Argv = {const_cast<char *>(Tool.c_str())};
    for (const std::string &A : Args)
      Argv.push_back(const_cast<char *>(A.c_str()));
    Argv.push_back(nullptr);
    execv(Tool.c_str(), Argv.data());
    _exit(127);
  }
  int Status = 0;
  struct rusage Usage;
  if (wait4(Pid, &Status, 0, &Usage) != Pid || !WIFEXITED(Status) ||
      WEXITSTATUS(Status) != 0)
    return -1;
  return Usage.ru_maxrss;
}

std::string tempDir() {
  const char *Base = std::getenv("TMPDIR");
  std::string Model =
      std::string(Base && *Base ? Base : "/tmp") + "/quorl-bench-XXXXXX";
  return mkdtemp(&Model[0]) ? Model : "";
}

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

void report(benchmark::State &State, long PeakKB) {
  if (PeakKB < 0)
    State.SkipWithError("quorl-format did not run or failed");
  else
    State.counters["peak_kB"] = double(PeakKB);
}

void BM_ToolStartupEmptyFile(benchmark::State &State) {
  std::string Dir = tempDir();
  std::string File = Dir + "/empty.cpp";
  std::ofstream(File).close();
  long Peak = 0;
  for (auto _ : State)
    Peak = runTool({"-style=Google", File});
  report(State, Peak);
  std::system(("rm -rf '" + Dir + "'").c_str());
}
BENCHMARK(BM_ToolStartupEmptyFile)->Unit(benchmark::kMillisecond);

void BM_ToolGoogleStyleToStdout(benchmark::State &State) {
  std::string Dir = tempDir();
  std::string File = Dir + "/big.cpp";
  std::string Text = cxxFile(unsigned(State.range(0)));
  std::ofstream(File) << Text;
  long Peak = 0;
  for (auto _ : State)
    Peak = runTool({"-style=Google", File});
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
  report(State, Peak);
  std::system(("rm -rf '" + Dir + "'").c_str());
}
BENCHMARK(BM_ToolGoogleStyleToStdout)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every header of the repository, copied afresh before each run so that
// each run has the same work.
void BM_ToolInPlaceOverHeaders(benchmark::State &State) {
  std::string Dir = tempDir();
  std::string Root = buildDir() + "/../..";
  long Peak = 0;
  for (auto _ : State) {
    State.PauseTiming();
    std::system(("rm -rf '" + Dir + "/tree' && mkdir '" + Dir +
                 "/tree' && cd '" + Root +
                 "' && find support basic lex rewrite tooling format -name "
                 "'*.h' | xargs cp --parents -t '" + Dir + "/tree'")
                    .c_str());
    std::vector<std::string> Args = {"-style=Google", "-i"};
    std::string List = Dir + "/list";
    std::system(("find '" + Dir + "/tree' -name '*.h' > '" + List + "'")
                    .c_str());
    std::ifstream In(List);
    for (std::string Line; std::getline(In, Line);)
      Args.push_back(Line);
    State.ResumeTiming();
    Peak = runTool(Args);
  }
  report(State, Peak);
  std::system(("rm -rf '" + Dir + "'").c_str());
}
BENCHMARK(BM_ToolInPlaceOverHeaders)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
