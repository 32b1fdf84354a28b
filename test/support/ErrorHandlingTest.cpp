#include "support/CrashRecoveryContext.h"
#include "support/ErrorHandling.h"
#include "support/MemAlloc.h"
#include "support/Signals.h"
#include "support/SmallVector.h"
#include "support/Twine.h"

#include "test/testsupport/TempDir.h"
#include "test/testsupport/TextMatchers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace oxil;

#if defined(QUORL_SANITIZED)
// The sanitizer's allocator reports failed allocations itself unless told
// to return null; the out-of-memory tests need the null to reach our code.
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1";
}
#endif

namespace {

using testsupport::exactly;

TEST(ErrorHandlingDeathTest, FatalErrorLineAndStatus) {
  struct Row {
    std::string Reason;
  };
  const Row Rows[] = {{"x"}, {""}, {std::string(200, 'r') + " end"},
                      {"two words: (and) [marks]"}};
  for (const Row &R : Rows) {
    EXPECT_EXIT(report_fatal_error(R.Reason), ::testing::ExitedWithCode(1),
                exactly("OXIL ERROR: " + R.Reason + "\n"))
        << R.Reason;
    EXPECT_EXIT(report_fatal_error(R.Reason.c_str(), false),
                ::testing::ExitedWithCode(1),
                exactly("OXIL ERROR: " + R.Reason + "\n"));
  }
}

TEST(ErrorHandlingDeathTest, FatalErrorFromConcatenation) {
  std::string Path = "dir/file.txt";
  EXPECT_EXIT(report_fatal_error(Twine("cannot open '") + Path + "': " +
                                 Twine(42)),
              ::testing::ExitedWithCode(1),
              exactly("OXIL ERROR: cannot open 'dir/file.txt': 42\n"));
  const char *Null = nullptr;
  EXPECT_EXIT(report_fatal_error(Null), ::testing::ExitedWithCode(1),
              exactly("OXIL ERROR: \n"));
}

TEST(ErrorHandlingDeathTest, FatalErrorIsOneWrite) {
  // Standard error is a packet socket: every write is one packet, so the
  // first packet holds the whole line exactly when one write was made.
  std::string Long(5000, 'L');
  EXPECT_EXIT(
      {
        int Fds[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, Fds) != 0)
          ::_exit(3);
        pid_t Child = ::fork();
        if (Child == 0) {
          ::dup2(Fds[1], 2);
          report_fatal_error(Long);
        }
        ::close(Fds[1]);
        static char Buf[8192];
        ssize_t N = ::read(Fds[0], Buf, sizeof(Buf));
        bool Whole = N == static_cast<ssize_t>(Long.size() + 13) &&
                     std::string(Buf, N) == "OXIL ERROR: " + Long + "\n";
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        ::_exit(Whole && WIFEXITED(Status) && WEXITSTATUS(Status) == 1 ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ErrorHandlingDeathTest, FatalErrorToFullDevice) {
  // Standard error on a device that refuses every byte: the write fails,
  // the status is still 1.
  EXPECT_EXIT(
      {
        int Fd = ::open("/dev/full", O_WRONLY);
        if (Fd < 0)
          ::_exit(1); // no such device: the status is what is checked
        ::dup2(Fd, 2);
        report_fatal_error("lost");
      },
      ::testing::ExitedWithCode(1), "");
}

/// Registered first, runs last: shows whether exit carried on after a
/// fatal error raised inside it.
void printLateHandler() {
  const char Text[] = "late exit handler ran\n";
  ssize_t N = ::write(2, Text, sizeof(Text) - 1);
  (void)N;
}
void fatalInExit() { report_fatal_error("raised inside exit"); }

TEST(ErrorHandlingDeathTest, FatalErrorInsideExitEndsAtOnce) {
  // exit -> marker -> a handler (standing in for a stream destroyed at
  // exit) raises a fatal error: one line, status 1, and exit is not
  // re-entered, so the earlier-registered handler never runs.
  EXPECT_EXIT(
      {
        std::atexit(printLateHandler);
        std::atexit(fatalInExit);
        sys::MarkExitingBeforeLaterDestructors();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), exactly("OXIL ERROR: raised inside exit\n"));

}

TEST(ErrorHandlingDeathTest, SecondFatalErrorDuringFatalExit) {
  EXPECT_EXIT(
      {
        std::atexit(printLateHandler);
        std::atexit(fatalInExit);
        report_fatal_error("first");
      },
      ::testing::ExitedWithCode(1),
      exactly("OXIL ERROR: first\nOXIL ERROR: raised inside exit\n"));
}

TEST(ErrorHandlingDeathTest, FatalErrorExitRunsExitHandlers) {
  EXPECT_EXIT(
      {
        std::atexit(printLateHandler);
        report_fatal_error("bye");
      },
      ::testing::ExitedWithCode(1),
      exactly("OXIL ERROR: bye\nlate exit handler ran\n"));
}

TEST(ErrorHandlingDeathTest, BrokenPipeExitInsideExit) {
  EXPECT_EXIT(
      {
        std::atexit(printLateHandler);
        std::atexit([] { sys::DefaultOneShotPipeSignalHandler(); });
        sys::MarkExitingBeforeLaterDestructors();
        std::exit(0);
      },
      ::testing::ExitedWithCode(74), exactly(""));
  EXPECT_EXIT(sys::DefaultOneShotPipeSignalHandler(),
              ::testing::ExitedWithCode(74), exactly(""));
}

TEST(ErrorHandlingDeathTest, FatalErrorRemovesRegisteredFiles) {
  testsupport::TempDir Dir;
  std::string Kept = Dir.write("fatal", "");
  const char *Path = Kept.c_str();
  EXPECT_EXIT(
      {
        sys::RemoveFileOnSignal(Path);
        report_fatal_error("cleanup");
      },
      ::testing::ExitedWithCode(1), exactly("OXIL ERROR: cleanup\n"));
  struct stat St;
  EXPECT_NE(0, ::stat(Path, &St)) << Path << " was not removed";
}

void recordingHandler(void *UserData, const std::string &Reason, bool Gen) {
  std::string Text = "handler: " + Reason + (Gen ? " +diag" : " -diag") +
                     (UserData ? " data\n" : "\n");
  ssize_t N = ::write(2, Text.data(), Text.size());
  (void)N;
}

TEST(ErrorHandlingDeathTest, InstalledHandlerReplacesTheLine) {
  static int Data;
  EXPECT_EXIT(
      {
        install_fatal_error_handler(recordingHandler, &Data);
        report_fatal_error("custom", false);
      },
      ::testing::ExitedWithCode(1), exactly("handler: custom -diag data\n"));
  EXPECT_EXIT(
      {
        install_fatal_error_handler(recordingHandler);
        remove_fatal_error_handler();
        report_fatal_error("plain");
      },
      ::testing::ExitedWithCode(1), exactly("OXIL ERROR: plain\n"));
}

void failingTask(void *) { report_fatal_error("in task"); }
void fineTask(void *P) { *static_cast<int *>(P) = 42; }

TEST(ErrorHandlingTest, CrashRecoveryContextTakesOverTheExit) {
  EXPECT_EQ(nullptr, CrashRecoveryContext::GetCurrent());
  CrashRecoveryContext::Enable();
  {
    CrashRecoveryContext CRC;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(CRC.RunSafely(failingTask, nullptr));
    EXPECT_EQ("OXIL ERROR: in task\n", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(1, CRC.getRetCode());
  }
  {
    CrashRecoveryContext CRC;
    int Out = 0;
    EXPECT_TRUE(CRC.RunSafely(fineTask, &Out));
    EXPECT_EQ(42, Out);
  }
  CrashRecoveryContext::Disable();
  EXPECT_EQ(nullptr, CrashRecoveryContext::GetCurrent());
  EXPECT_FALSE(sys::IsProcessExiting());
}

TEST(ErrorHandlingDeathTest, SignalCallbacksAreLimited) {
  EXPECT_EXIT(
      {
        for (int I = 0; I != 9; ++I)
          sys::AddSignalHandler([](void *) {}, nullptr);
      },
      ::testing::ExitedWithCode(1),
      exactly("OXIL ERROR: too many signal callbacks already registered\n"));
}

TEST(ErrorHandlingDeathTest, UnreachableAborts) {
  EXPECT_DEATH(oxil_unreachable("bad state"), "bad state\nunreachable code");
}

/// The out-of-memory line, alone on standard error. The sanitizer's
/// allocator announces a failed request on a line of its own first.
std::string outOfMemoryLine() {
#if defined(QUORL_SANITIZED)
  return "^(==[0-9]+==WARNING: AddressSanitizer failed to allocate [^\n]*\n)?"
         "OXIL ERROR: out of memory\n$";
#else
  return exactly("OXIL ERROR: out of memory\n");
#endif
}

TEST(ErrorHandlingDeathTest, OutOfMemoryLine) {
  const std::string Line = outOfMemoryLine();
  volatile size_t Huge = SIZE_MAX - 4096;
  EXPECT_EXIT(safe_malloc(Huge), ::testing::KilledBySignal(SIGABRT), Line);
  EXPECT_EXIT(safe_calloc(Huge, 16), ::testing::KilledBySignal(SIGABRT), Line);
  EXPECT_EXIT(
      {
        void *P = safe_malloc(16);
        P = safe_realloc(P, Huge);
      },
      ::testing::KilledBySignal(SIGABRT), Line);
  EXPECT_EXIT(report_bad_alloc_error("any reason here"),
              ::testing::KilledBySignal(SIGABRT), Line);
}

TEST(ErrorHandlingDeathTest, SmallVectorCapacityOverflow) {
  // The 32-bit capacity limit is reported as exhaustion, with the same
  // fixed line whatever the reason.
  using ByteVector = SmallVector<char, 0>;
  EXPECT_EXIT(ByteVector().reserve(size_t(UINT32_MAX) + 1),
      ::testing::KilledBySignal(SIGABRT),
      outOfMemoryLine());
}

#if !defined(QUORL_SANITIZED)
// The sanitizer's operator new returns null or reports by itself instead
// of calling the new-handler, so this path exists only in plain builds.
TEST(ErrorHandlingDeathTest, NewHandlerReportsOutOfMemory) {
  EXPECT_EXIT(
      {
        install_out_of_memory_new_handler();
        volatile size_t Huge = SIZE_MAX / 2;
        char *P = new char[Huge];
        P[0] = 1;
      },
      ::testing::KilledBySignal(SIGABRT),
      exactly("OXIL ERROR: out of memory\n"));
}
#endif

TEST(ErrorHandlingTest, SafeAllocationOfZeroBytes) {
  void *P = safe_malloc(0);
  EXPECT_NE(nullptr, P);
  P = safe_realloc(P, 0);
  EXPECT_NE(nullptr, P);
  std::free(P);
  void *Q = safe_calloc(0, 8);
  EXPECT_NE(nullptr, Q);
  std::free(Q);
}

} // namespace
