/*
 * Runs signal scenarios in death-test children and judges them from the parent by exit status and
 * by the text the child wrote to descriptor 2. A child registers files or callbacks, then raises a
 * signal or calls the cleanup entry points directly. Files live on disk, so the parent can look
 * after the child has ended and see which were removed. A separate test at the end checks that a
 * thread-local slot set in one thread reads as null in another.
 */
#include "support/Signals.h"
#include "support/ThreadLocal.h"

#include "test/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace oxil;

namespace {

/// A temporary regular file, removed at the end of the test if still there.
struct TempFile {
  testsupport::TempDir Dir;
  // Initialisation follows declaration order: the directory comes first, then the file, then Path,
  // which points into Name's own storage. A copied TempFile would keep a Path into the source's
  // Name.
  std::string Name = Dir.write("file", "");
  const char *Path = Name.c_str();
  bool exists() const {
    struct stat St;
    return ::stat(Path, &St) == 0;
  }
};

// Callbacks run inside a signal handler, where stdio is not async-signal-safe, so this calls write
// directly and drops the result.
void say(const char *Text) {
  ssize_t N = ::write(2, Text, std::char_traits<char>::length(Text));
  (void)N;
}

TEST(SignalsDeathTest, InterruptRemovesFilesAndEndsBySignal) {
  TempFile F;
  ASSERT_TRUE(F.exists());
  // The empty output pattern shows that the callback did not run and that raise did not return.
  EXPECT_EXIT(
      {
        // A test run started in the background inherits SIGINT ignored, and
        // the handler hands the signal back to the action it found.
        ::signal(SIGINT, SIG_DFL);
        sys::RemoveFileOnSignal(F.Path);
        sys::AddSignalHandler([](void *) { say("callback\n"); }, nullptr);
        ::raise(SIGINT);
        say("survived\n");
      },
      ::testing::KilledBySignal(SIGINT), "^$");
  EXPECT_FALSE(F.exists());
}

TEST(SignalsDeathTest, FaultRunsCallbacksInOrder) {
  EXPECT_EXIT(
      {
        sys::AddSignalHandler([](void *) { say("first\n"); }, nullptr);
        sys::AddSignalHandler(
            [](void *C) { say(static_cast<const char *>(C)); },
            const_cast<char *>("second\n"));
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "^first\nsecond\n$");
}

TEST(SignalsDeathTest, OneShotPipeFunction) {
  // The child ends by a normal exit with status 74, not by SIGPIPE itself, and prints nothing.
  EXPECT_EXIT(
      {
        sys::SetOneShotPipeSignalFunction(sys::DefaultOneShotPipeSignalHandler);
        ::raise(SIGPIPE);
      },
      ::testing::ExitedWithCode(74), "^$");
}

TEST(SignalsDeathTest, InfoSignalIsIgnored) {
  EXPECT_EXIT(
      {
        sys::AddSignalHandler([](void *) { say("callback\n"); }, nullptr);
        ::raise(SIGUSR1);
        say("still here\n");
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(5), "^still here\n$");
}

TEST(SignalsDeathTest, InterruptHandlersLeaveOtherFilesAlone) {
  TempFile Kept, Removed;
  // No signal is raised here; the handlers are called directly. Status 2 would mean that /dev/null
  // had been removed.
  EXPECT_EXIT(
      {
        sys::RemoveFileOnSignal(Kept.Path);
        sys::RemoveFileOnSignal(Removed.Path);
        sys::RemoveFileOnSignal("/dev/null");
        sys::DontRemoveFileOnSignal(Kept.Path);
        sys::RunInterruptHandlers();
        struct stat St;
        std::_Exit(::stat("/dev/null", &St) == 0 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(Kept.exists());
  EXPECT_FALSE(Removed.exists());
}

TEST(SignalsDeathTest, CleanupOnSignal) {
  // An interrupt or SIGPIPE context only removes files; a fault also runs
  // the callbacks.
  EXPECT_EXIT(
      {
        sys::AddSignalHandler([](void *) { say("callback\n"); }, nullptr);
        sys::CleanupOnSignal(SIGINT);
        sys::CleanupOnSignal(SIGPIPE);
        sys::CleanupOnSignal(SIGUSR1);
        say("-\n");
        sys::CleanupOnSignal(SIGSEGV);
        sys::CleanupOnSignal(SIGSEGV); // callbacks run once
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^-\ncallback\n$");
}

TEST(ThreadLocalTest, PerThreadValues) {
  sys::ThreadLocal<int> Slot;
  int Here = 1;
  EXPECT_EQ(nullptr, Slot.get());
  Slot.set(&Here);
  // Starts non-null so that the later null check proves the thread really stored what it read.
  int *Seen = &Here;
  std::thread T([&] { Seen = Slot.get(); });
  T.join();
  EXPECT_EQ(nullptr, Seen);
  EXPECT_EQ(&Here, Slot.get());
  Slot.erase();
  EXPECT_EQ(nullptr, Slot.get());
}

} // namespace
