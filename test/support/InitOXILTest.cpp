#include "support/InitOXIL.h"
#include "support/ErrorHandling.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

using namespace oxil;

namespace {

/// Writes to a page that may not be touched: a real fault, which recurs on
/// the same instruction once the handlers are gone.
void fault() {
  void *Page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS,
                      -1, 0);
  *static_cast<volatile int *>(Page) = 1;
}

/// The first frame line of the backtrace that follows the stack dump.
#define FIRST_FRAME "0  [^ ]+ +0x[0-9a-f]{16}"
#define DUMP_OF_PAB "Stack dump:\n0\\.\tProgram arguments: p a b \n"

/// A sanitizer may have claimed the fault signals before the guard; give
/// them back their default action, the one the guard restores in a plain
/// build.
void defaultFaultActions() {
  for (int Sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    ::signal(Sig, SIG_DFL);
}

void guarded(void (*Then)()) {
  defaultFaultActions();
  int Argc = 3;
  const char *Args[] = {"p", "a", "b", nullptr};
  const char **Argv = Args;
  InitOXIL X(Argc, Argv);
  Then();
}

TEST(InitOXILDeathTest, CrashPrintsArgumentsThenBacktrace) {
  struct Case {
    void (*Crash)();
    int Signal;
  } Cases[] = {
      {fault, SIGSEGV},
      {[] { std::abort(); }, SIGABRT},
      {[] { __builtin_trap(); }, SIGILL},
  };
  for (const Case &C : Cases)
    EXPECT_EXIT(guarded(C.Crash), ::testing::KilledBySignal(C.Signal),
                "^" DUMP_OF_PAB FIRST_FRAME)
        << "signal " << C.Signal;
}

TEST(InitOXILDeathTest, OutOfMemoryLineComesBeforeTheDump) {
  EXPECT_EXIT(guarded([] { report_bad_alloc_error("ignored reason"); }),
              ::testing::KilledBySignal(SIGABRT),
              "^OXIL ERROR: out of memory\n" DUMP_OF_PAB FIRST_FRAME);
}

TEST(InitOXILDeathTest, BrokenPipeExitsWith74AndNoDump) {
  EXPECT_EXIT(guarded([] {
                int Fds[2];
                if (::pipe(Fds) != 0)
                  std::_Exit(2);
                ::close(Fds[0]);
                ssize_t N = ::write(Fds[1], "x", 1);
                (void)N;
                std::_Exit(3);
              }),
              ::testing::ExitedWithCode(74), "^$");
}

void unguardedPipe() {
  ::signal(SIGPIPE, SIG_DFL);
  int Argc = 1;
  const char *Args[] = {"p", nullptr};
  const char **Argv = Args;
  InitOXIL X(Argc, Argv, /*InstallPipeSignalExitHandler=*/false);
  ::raise(SIGPIPE);
  std::_Exit(3);
}

TEST(InitOXILDeathTest, PipeExitCanBeLeftOut) {
  EXPECT_EXIT(unguardedPipe(), ::testing::KilledBySignal(SIGPIPE), "^$");
}

TEST(InitOXILDeathTest, NoDumpAfterTheGuardIsGone) {
  // The handlers stay, so the backtrace still comes, but the argument entry
  // left the stack with the guard.
  EXPECT_EXIT(
      {
        guarded([] {});
        fault();
      },
      ::testing::KilledBySignal(SIGSEGV), "^" FIRST_FRAME);
}

TEST(InitOXILDeathTest, NormalRunPrintsNothing) {
  EXPECT_EXIT(
      {
        guarded([] {});
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

} // namespace
