/*
 * Checks when lazily created globals are built, destroyed and built again. Recorder objects append
 * "make" and "kill" lines to one shared list, which tests compare with the order they expect. The
 * globals live at file scope and are shared between tests, so each body goes through
 * inFreshProcess, which shuts down, clears the list, runs the body and shuts down again. Two
 * further tests cover racing first uses and a recursive mutex held in such a global.
 */
#include "support/ManagedStatic.h"
#include "support/Mutex.h"

#include "test/testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace oxil;

namespace {

// The list is built on first call, so a Recorder can log no matter how early it is created.
std::vector<std::string> &events() {
  static std::vector<std::string> E;
  return E;
}

template <char Name> struct Recorder {
  Recorder() { events().push_back(std::string("make ") + Name); }
  ~Recorder() { events().push_back(std::string("kill ") + Name); }
};

ManagedStatic<Recorder<'A'>> A;
ManagedStatic<Recorder<'B'>> B;
ManagedStatic<Recorder<'I'>> Inner;

// A creator that needs another managed static first.
struct OuterCreator {
  static void *call() {
    *Inner;
    return new Recorder<'O'>();
  }
};
ManagedStatic<Recorder<'O'>, OuterCreator> Outer;

// Shutting down destroys every managed static of the process, the option
// registry other tests use among them: each test runs in a child of its own,
// from a clean slate.
void inFreshProcess(const std::function<void()> &Body) {
  testsupport::expectInChild([&] {
    // Shutdown has to come before the clear, because any Recorder it destroys adds a "kill" line
    // to the list.
    oxil_shutdown();
    events().clear();
    Body();
    oxil_shutdown();
  });
}

TEST(ManagedStaticTest, DestroyedNewestFirst) {
  inFreshProcess([] {
    EXPECT_FALSE(A.isConstructed());
    *A;
    *B;
    *A; // a second dereference creates nothing
    EXPECT_TRUE(A.isConstructed());
    oxil_shutdown();
    EXPECT_FALSE(A.isConstructed());
    EXPECT_FALSE(B.isConstructed());
    const std::vector<std::string> Expected = {"make A", "make B", "kill B",
                                               "kill A"};
    EXPECT_EQ(Expected, events());
  });
}

TEST(ManagedStaticTest, CreatedInsideCreatorOutlivesIt) {
  inFreshProcess([] {
    *Outer;
    oxil_shutdown();
    const std::vector<std::string> Expected = {"make I", "make O", "kill O",
                                               "kill I"};
    EXPECT_EQ(Expected, events());
  });
}

TEST(ManagedStaticTest, SecondShutdownFindsNothing) {
  inFreshProcess([] {
    *A;
    oxil_shutdown();
    oxil_shutdown();
    const std::vector<std::string> Expected = {"make A", "kill A"};
    EXPECT_EQ(Expected, events());
  });
}

TEST(ManagedStaticTest, RecreatedAfterShutdown) {
  inFreshProcess([] {
    *A;
    oxil_shutdown();
    *A;
    EXPECT_TRUE(A.isConstructed());
    oxil_shutdown();
    const std::vector<std::string> Expected = {"make A", "kill A", "make A",
                                               "kill A"};
    EXPECT_EQ(Expected, events());
  });
}

std::atomic<int> Made{0};
// Logs nothing and only counts constructions, so the racing threads never touch the unsynchronised
// event list.
struct Counted {
  Counted() { ++Made; }
};
ManagedStatic<Counted> Shared;

TEST(ManagedStaticTest, RacingThreadsCreateOnce) {
  inFreshProcess([] {
    Made = 0;
    std::vector<std::thread> Threads;
    // The threads spin on this flag until all eight have been started, which brings their first
    // dereferences close together.
    std::atomic<bool> Go{false};
    // Sized up front, so each thread writes its own slot without a lock or a reallocation. The
    // slots are read only after the joins.
    std::vector<Counted *> Seen(8);
    for (int I = 0; I < 8; ++I)
      Threads.emplace_back([&, I] {
        while (!Go)
          std::this_thread::yield();
        Seen[I] = &*Shared;
      });
    Go = true;
    for (std::thread &T : Threads)
      T.join();
    EXPECT_EQ(1, Made.load());
    for (Counted *P : Seen)
      EXPECT_EQ(Seen[0], P);
  });
}

ManagedStatic<sys::SmartMutex<true>> Lock;

TEST(ManagedStaticTest, SmartMutexIsRecursive) {
  inFreshProcess([] {
    // This guard hides the file-level Outer. It is released when the body returns, before
    // inFreshProcess shuts down and destroys the mutex.
    sys::SmartScopedLock<true> Outer(*Lock);
    // The same thread may take it again; try_lock must not deadlock or fail.
    ASSERT_TRUE(Lock->try_lock());
    // Undoes only the try_lock; the guard keeps its own level of the lock throughout.
    Lock->unlock();
    Lock->lock();
    Lock->unlock();
  });
}

} // namespace
