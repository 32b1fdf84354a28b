/*
 * Checks crash and backtrace output by reading the text it leaves behind. One test calls the trace
 * printer in process and parses the listing column by column. The death tests install handlers,
 * abort or raise a fault in a child process, then match its stderr and the way it ended, which
 * keeps handlers and environment changes out of the test process. The last tests cover the
 * watchdog's use of the process alarm and the absence of a recovery context.
 */
#include "support/CrashRecoveryContext.h"
#include "support/Signals.h"
#include "support/Unix/CrashReporterUnix.h"
#include "support/Watchdog.h"
#include "support/raw_ostream.h"

#include "test/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace oxil;

// Exported with its plain name so that the backtrace can name it.
extern "C" __attribute__((noinline)) void
oxilStackTraceProbe(std::string &Out) {
  raw_string_ostream OS(Out);
  sys::PrintStackTrace(OS);
  OS.flush();
  asm volatile("" ::: "memory"); // not a tail call
}

namespace {

// getline drops the newline and adds no empty element after a final one, so a trace that ends in a
// newline gives one element per printed line.
std::vector<std::string> lines(const std::string &Text) {
  std::vector<std::string> Result;
  std::istringstream In(Text);
  for (std::string L; std::getline(In, L);)
    Result.push_back(L);
  return Result;
}

TEST(StackTraceTest, FrameLines) {
  std::string Trace;
  oxilStackTraceProbe(Trace);
  ASSERT_FALSE(Trace.empty());
  ASSERT_EQ('\n', Trace.back());

  // "%-2d", the module padded to the widest name, an 18-character address,
  // and the symbol with its offset when there is one.
  std::vector<std::string> Ls = lines(Trace);
  // Set from the first line. Later lines must start their address at the same column, whatever the
  // length of their own module name.
  size_t AddressColumn = std::string::npos;
  bool SawProbe = false, SawModule = false;
  for (size_t I = 0; I < Ls.size(); ++I) {
    const std::string &L = Ls[I];
    std::string Number = std::to_string(I);
    ASSERT_EQ(Number, L.substr(0, Number.size())) << L;
    // One blank pads the single digit and one separates it from the module. From frame 10 on the
    // padding is gone.
    if (I < 10) {
      EXPECT_EQ("  ", L.substr(1, 2)) << "number padded to two: " << L;
    }
    size_t ModuleStart = L.find_first_not_of(' ', Number.size());
    size_t ModuleEnd = L.find(' ', ModuleStart);
    ASSERT_NE(std::string::npos, ModuleEnd) << L;
    size_t Column = L.find_first_not_of(' ', ModuleEnd);
    if (AddressColumn == std::string::npos)
      AddressColumn = Column;
    EXPECT_EQ(AddressColumn, Column) << "module column width: " << L;
    std::string Address = L.substr(Column, 18);
    EXPECT_EQ("0x", Address.substr(0, 2)) << L;
    EXPECT_EQ(std::string::npos,
              Address.find_first_not_of("0123456789abcdef", 2))
        << L;
    std::string Rest = L.substr(Column + Address.size());
    // A frame without a symbol ends right after the address. The separator is searched from the
    // right, so a symbol that itself contains " + " is still cut at its offset.
    if (!Rest.empty()) {
      // " name + offset"
      size_t Plus = Rest.rfind(" + ");
      ASSERT_NE(std::string::npos, Plus) << L;
      EXPECT_EQ(' ', Rest[0]) << L;
      EXPECT_EQ(std::string::npos,
                Rest.find_first_not_of("0123456789", Plus + 3))
          << L;
      // For " f + 12" Plus is 2, so the name is the single character at index 1.
      if (Rest.substr(1, Plus - 1) == "oxilStackTraceProbe")
        SawProbe = true;
    }
    if (L.substr(ModuleStart, ModuleEnd - ModuleStart) == "support_tests")
      SawModule = true;
  }
  EXPECT_TRUE(SawProbe) << Trace;
  EXPECT_TRUE(SawModule) << Trace;
}

TEST(StackTraceDeathTest, CrashPrintsTheBacktraceAfterEarlierCallbacks) {
  // Registration order is what is tested: the callback added first must write before frame 0
  // appears. The child must still die of SIGABRT, so running the callbacks may not swallow the
  // signal. The pattern has no end anchor because the number of frames varies.
  EXPECT_EXIT(
      {
        sys::AddSignalHandler(
            [](void *) { ::write(2, "first\n", 6) < 0 ? (void)0 : (void)0; },
            nullptr);
        sys::PrintStackTraceOnErrorSignal("prog");
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT),
      "^first\n0  [^ ]+ +0x[0-9a-f]{16}");
}

TEST(StackTraceDeathTest, FaultInsideTheHandlerEndsAtOnce) {
  // The handlers are gone once the first signal arrives: a fault in a
  // callback ends the process, and later callbacks never run.
  EXPECT_EXIT(
      {
        ::signal(SIGSEGV, SIG_DFL); // not a sanitizer's handler
        sys::AddSignalHandler(
            [](void *) {
              ssize_t N = ::write(2, "in\n", 3);
              (void)N;
              // A page without access rights makes the store below fault, and volatile keeps the
              // compiler from dropping that store.
              void *Page = ::mmap(nullptr, 4096, PROT_NONE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
              *static_cast<volatile int *>(Page) = 1;
            },
            nullptr);
        sys::PrintStackTraceOnErrorSignal("prog");
        std::abort();
      },
      ::testing::KilledBySignal(SIGSEGV), "^in\n$");
}

TEST(StackTraceDeathTest, CrashReporterSwitch) {
  struct Case {
    const char *Env; // null: unset
    bool Flag;
    bool Disabled;
  } Cases[] = {
      {nullptr, false, false},
      {nullptr, true, true},
      {"", false, true}, // present but empty still counts
      {"1", false, true},
  };
  // Each row gets its own child, so neither the variable nor the disabled state carries over to
  // the next row. Exit code 2 reports a mismatch.
  for (const Case &C : Cases)
    EXPECT_EXIT(
        {
          if (C.Env)
            ::setenv("OXIL_DISABLE_CRASH_REPORT", C.Env, 1);
          else
            ::unsetenv("OXIL_DISABLE_CRASH_REPORT");
          sys::PrintStackTraceOnErrorSignal("prog", C.Flag);
          std::_Exit(sys::isCrashReporterDisabled() == C.Disabled ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "^$")
        << (C.Env ? C.Env : "(unset)") << " " << C.Flag;
}

TEST(StackTraceDeathTest, SymbolizerIsNeverStarted) {
  // Even with a program of that name on the search path and beside the
  // executable, the trace is the plain listing.
  testsupport::TempDir Temp;
  const char *Dir = Temp.path().c_str();
  // The planted script would write "started" to stderr, and the start anchor rejects output ahead
  // of frame 0. The handlers are run by a direct call, not by a signal, so the child goes on to
  // exit with 0.
  EXPECT_EXIT(
      {
        std::string Tool = std::string(Dir) + "/oxil-symbolizer";
        FILE *F = std::fopen(Tool.c_str(), "w");
        std::fputs("#!/bin/sh\necho started >&2\n", F);
        std::fclose(F);
        ::chmod(Tool.c_str(), 0755);
        ::setenv("PATH", Dir, 1);
        static std::string Argv0 = std::string(Dir) + "/prog";
        sys::PrintStackTraceOnErrorSignal(Argv0);
        sys::RunSignalHandlers();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^0  [^ ]+ +0x[0-9a-f]{16}");
}

TEST(WatchdogTest, LeavesNoAlarmPending) {
  { sys::Watchdog W(5); }
  // alarm(0) cancels a pending alarm and returns its remaining seconds, so zero means the
  // destructor left none behind.
  EXPECT_EQ(0u, ::alarm(0));
  {
    sys::Watchdog First(100);
    sys::Watchdog Second(5); // replaces the first one's timer
    // alarm returns what was left of the previous timer: at most 5 if Second took over, close to
    // 100 if First were still running. The call also arms a new alarm, which the destructors must
    // clear.
    EXPECT_GE(5u, ::alarm(5));
  }
  EXPECT_EQ(0u, ::alarm(0));
}

TEST(CrashRecoveryContextTest, NoContextOnAnyThread) {
  EXPECT_EQ(nullptr, CrashRecoveryContext::GetCurrent());
  // Starts as a non-null value, so a null after the join can only come from the thread's own
  // query.
  CrashRecoveryContext *Seen = reinterpret_cast<CrashRecoveryContext *>(1);
  std::thread T([&] { Seen = CrashRecoveryContext::GetCurrent(); });
  T.join();
  EXPECT_EQ(nullptr, Seen);
}

} // namespace
