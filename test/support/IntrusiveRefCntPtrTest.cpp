/*
 * Exercises an intrusive pointer against three ways of counting: a plain base class, a thread-safe
 * base class and a specialised info struct for a type without such a base. Destructors and the
 * custom release bump counters, so a test can check that an object died exactly once, after its
 * last pointer let go. The static counters outlast a test and are therefore zeroed at the start of
 * the tests that read them.
 */
#include "support/IntrusiveRefCntPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace oxil;

namespace {

struct Plain : RefCountedBase<Plain> {
  static int Deleted;
  ~Plain() { ++Deleted; }
};
int Plain::Deleted = 0;

TEST(IntrusiveRefCntPtrTest, PlainCountAndRelease) {
  Plain::Deleted = 0;
  Plain *Raw = new Plain;
  // A new object starts at zero, not one. The first pointer to take it raises the count to 1 and
  // owns the deletion from then on.
  EXPECT_EQ(0u, Raw->UseCount());
  {
    IntrusiveRefCntPtr<Plain> A(Raw);
    EXPECT_EQ(1u, Raw->UseCount());
    IntrusiveRefCntPtr<Plain> B = A;
    EXPECT_EQ(2u, Raw->UseCount());
    // The move hands B's reference to C, so the total stays at 2 and B ends up null.
    IntrusiveRefCntPtr<Plain> C = std::move(B);
    EXPECT_EQ(2u, Raw->UseCount());
    EXPECT_FALSE(B);
    C = C; // self-assignment keeps the count
    EXPECT_EQ(2u, Raw->UseCount());
    // C still holds the object, so the count drops from 2 to 1 and the deletion waits for the end
    // of the scope.
    A.reset();
    EXPECT_EQ(1u, Raw->UseCount());
    EXPECT_EQ(0, Plain::Deleted);
  }
  EXPECT_EQ(1, Plain::Deleted);
  IntrusiveRefCntPtr<Plain> Null;
  IntrusiveRefCntPtr<Plain> NullCopy = Null; // null-safe
  EXPECT_TRUE(NullCopy == nullptr);
}

struct FileSystemLike : ThreadSafeRefCountedBase<FileSystemLike> {
  // Pointers typed on this base delete DerivedFS objects, so the destructor has to be virtual for
  // the derived one to run.
  virtual ~FileSystemLike() = default;
  virtual int kind() const { return 0; }
};
struct DerivedFS : FileSystemLike {
  std::atomic<int> *Deletions;
  explicit DerivedFS(std::atomic<int> *D) : Deletions(D) {}
  ~DerivedFS() override { ++*Deletions; }
  int kind() const override { return 1; }
};

TEST(IntrusiveRefCntPtrTest, LastReleaseFromAnyThreadDeletesOnce) {
  for (int Round = 0; Round != 20; ++Round) {
    std::atomic<int> Deletions{0};
    IntrusiveRefCntPtr<FileSystemLike> Root(new DerivedFS(&Deletions));
    EXPECT_EQ(1, Root->kind());
    std::vector<std::thread> Threads;
    // Each lambda captures its Copy on this thread, before Root is reset, so the object cannot die
    // before a worker starts.
    for (int T = 0; T != 4; ++T)
      Threads.emplace_back([Copy = Root]() mutable {
        for (int I = 0; I != 1000; ++I) {
          IntrusiveRefCntPtr<FileSystemLike> Extra = Copy;
          (void)Extra;
        }
        Copy.reset();
      });
    // Workers may still be running here, so the last release can fall on any of the five threads.
    Root.reset();
    for (std::thread &T : Threads)
      T.join();
    EXPECT_EQ(1, Deletions.load()) << "round " << Round;
  }
}

TEST(IntrusiveRefCntPtrTest, ConvertsToBase) {
  std::atomic<int> Deletions{0};
  {
    IntrusiveRefCntPtr<DerivedFS> D(new DerivedFS(&Deletions));
    IntrusiveRefCntPtr<FileSystemLike> B = D;
    EXPECT_EQ(2u, D->UseCount());
    IntrusiveRefCntPtr<FileSystemLike> M = std::move(D);
    EXPECT_EQ(2u, M->UseCount());
    EXPECT_TRUE(M == B);
  }
  EXPECT_EQ(1, Deletions.load());
}

// A block of a 32-bit counter followed by the text bytes, counted by its
// own operations and freed with array deletion.
struct TextBlock {
  unsigned RefCount;
  char Data[1];
};
int TextBlocksFreed = 0;

} // namespace

namespace oxil {
// Must be declared before IntrusiveRefCntPtr<TextBlock> is first instantiated below, or the
// specialisation comes too late to be used.
template <> struct IntrusiveRefCntPtrInfo<TextBlock> {
  static void retain(TextBlock *B) { ++B->RefCount; }
  // Kept out of line: once two releases are inlined side by side the
  // compiler cannot see that only the last one frees the block.
  __attribute__((noinline)) static void release(TextBlock *B) {
    if (--B->RefCount == 0) {
      ++TextBlocksFreed;
      delete[] reinterpret_cast<char *>(B);
    }
  }
};
} // namespace oxil

namespace {

TEST(IntrusiveRefCntPtrTest, CustomCountingScheme) {
  // The 8 extra bytes let the text run past the one declared byte of Data; "hello" with its NUL
  // takes 6. Allocating as char[] matches the delete[] in release.
  char *Mem = new char[sizeof(TextBlock) + 8];
  TextBlock *B = reinterpret_cast<TextBlock *>(Mem);
  // No constructor runs on this raw memory, so the count has to be zeroed by hand before a pointer
  // takes the block.
  B->RefCount = 0;
  std::memcpy(B->Data, "hello", 6);
  TextBlocksFreed = 0;
  {
    IntrusiveRefCntPtr<TextBlock> P(B), Q = P;
    EXPECT_EQ(2u, B->RefCount);
    EXPECT_STREQ("hello", Q->Data);
  }
  EXPECT_EQ(1, TextBlocksFreed);
}

} // namespace
