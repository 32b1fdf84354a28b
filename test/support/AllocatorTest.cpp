#include "support/Allocator.h"
#include "support/StringSaver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace oxil;

namespace {

uintptr_t addr(const void *P) { return reinterpret_cast<uintptr_t>(P); }

TEST(AllocatorTest, FirstRequestsAndTheEmptyArena) {
  BumpPtrAllocator A;
  EXPECT_EQ(nullptr, A.Allocate(0, 1));
  EXPECT_EQ(0u, A.GetNumSlabs());
  char *P = static_cast<char *>(A.Allocate(10, 1));
  char *Q = static_cast<char *>(A.Allocate(1, 1));
  EXPECT_EQ(P + 10, Q);
  EXPECT_EQ(1u, A.GetNumSlabs());
  EXPECT_EQ(4096u, A.getTotalMemory());
  EXPECT_EQ(11u, A.getBytesAllocated());
  void *R = A.Allocate(8, 8);
  EXPECT_EQ(0u, addr(R) % 8);
  EXPECT_LE(addr(Q + 1), addr(R));
  EXPECT_LT(addr(R), addr(Q + 1) + 8);
}

TEST(AllocatorTest, SecondSlabAbandonsTheTail) {
  BumpPtrAllocator A;
  char *P1 = static_cast<char *>(A.Allocate(3000, 1));
  char *P2 = static_cast<char *>(A.Allocate(3000, 1));
  EXPECT_EQ(2u, A.GetNumSlabs());
  EXPECT_EQ(8192u, A.getTotalMemory());
  // The first slab's last 1096 bytes are never handed out.
  char *P3 = static_cast<char *>(A.Allocate(1000, 1));
  EXPECT_EQ(P2 + 3000, P3);
  EXPECT_FALSE(P3 >= P1 && P3 < P1 + 4096);
}

TEST(AllocatorTest, LargeRequestsGetCustomSlabs) {
  BumpPtrAllocator A;
  char *Small = static_cast<char *>(A.Allocate(100, 1));
  // 4096 at alignment 1 fits a fresh standard slab.
  A.Allocate(4096, 1);
  EXPECT_EQ(2u, A.GetNumSlabs());
  EXPECT_EQ(8192u, A.getTotalMemory());

  BumpPtrAllocator B;
  char *First = static_cast<char *>(B.Allocate(100, 1));
  // Padded to 4103: a custom-sized slab of exactly that size.
  void *Big = B.Allocate(4096, 8);
  EXPECT_EQ(0u, addr(Big) % 8);
  EXPECT_EQ(2u, B.GetNumSlabs());
  EXPECT_EQ(4096u + 4103u, B.getTotalMemory());
  // The current slab keeps serving small requests.
  EXPECT_EQ(First + 100, static_cast<char *>(B.Allocate(5, 1)));
  (void)Small;
}

TEST(AllocatorTest, SlabsDoubleEvery128) {
  BumpPtrAllocator A;
  for (int I = 0; I != 128; ++I)
    A.Allocate(4096, 1);
  EXPECT_EQ(128u * 4096u, A.getTotalMemory());
  A.Allocate(4096, 1);
  EXPECT_EQ(128u * 4096u + 8192u, A.getTotalMemory());
  // The 129th slab has room for a second 4096-byte request.
  A.Allocate(4096, 1);
  EXPECT_EQ(129u, A.GetNumSlabs());
}

TEST(AllocatorTest, ResetKeepsTheFirstSlab) {
  BumpPtrAllocator A;
  char *First = static_cast<char *>(A.Allocate(16, 1));
  A.Allocate(4090, 1);
  A.Allocate(10000, 16);
  EXPECT_EQ(3u, A.GetNumSlabs());
  A.Reset();
  EXPECT_EQ(1u, A.GetNumSlabs());
  EXPECT_EQ(0u, A.getBytesAllocated());
  EXPECT_EQ(4096u, A.getTotalMemory());
  EXPECT_EQ(First, A.Allocate(1, 1));

  BumpPtrAllocator Empty;
  Empty.Reset();
  EXPECT_EQ(0u, Empty.GetNumSlabs());
}

TEST(AllocatorTest, AlignmentAsByteCount) {
  BumpPtrAllocator A;
  A.Allocate(1, 1);
  // 12 is used as 8, 0 as 1.
  void *P = A.Allocate(4, 12);
  EXPECT_EQ(0u, addr(P) % 8);
  EXPECT_EQ(8u, alignmentFromBytes(12));
  EXPECT_EQ(1u, alignmentFromBytes(0));
  EXPECT_EQ(16u, alignmentFromBytes(16));
  int *Ints = A.Allocate<int>(3);
  EXPECT_EQ(0u, addr(Ints) % alignof(int));
}

TEST(AllocatorTest, PlacementNewAlignment) {
  struct Row {
    size_t Size, Alignment;
  };
  const Row Rows[] = {{1, 2}, {2, 4}, {3, 4}, {4, 8}, {8, 16}, {24, 16},
                      {100, 16}};
  for (const Row &R : Rows) {
    BumpPtrAllocator A;
    A.Allocate(1, 1);
    void *P = operator new(R.Size, A);
    EXPECT_EQ(0u, addr(P) % R.Alignment) << "size " << R.Size;
  }
  BumpPtrAllocator A;
  struct Rec {
    int64_t X, Y, Z;
  };
  Rec *P = new (A) Rec{1, 2, 3};
  EXPECT_EQ(0u, addr(P) % 16);
  EXPECT_EQ(3, P->Z);
}

TEST(AllocatorTest, MoveTakesTheSlabs) {
  BumpPtrAllocator A;
  char *P = static_cast<char *>(A.Allocate(10, 1));
  BumpPtrAllocator B(std::move(A));
  EXPECT_EQ(0u, A.GetNumSlabs());
  EXPECT_EQ(P + 10, static_cast<char *>(B.Allocate(1, 1)));
  A = std::move(B);
  EXPECT_EQ(1u, A.GetNumSlabs());
  EXPECT_EQ(P + 11, static_cast<char *>(A.Allocate(1, 1)));
}

TEST(AllocatorTest, RandomRequestsAreAlignedAndDisjoint) {
  // Every block is filled with its own byte; a later block that overlapped
  // an earlier one would overwrite part of it.
  std::mt19937 Gen(4096);
  // The same arena is reset between rounds and must serve each round anew.
  BumpPtrAllocator A;
  for (int Round = 0; Round != 3; ++Round) {
    struct Block {
      unsigned char *P;
      size_t Size;
      unsigned char Fill;
    };
    std::vector<Block> Blocks;
    size_t Requested = 0;
    for (int I = 0; I != 3000; ++I) {
      size_t Size = Gen() % 8 == 0 ? Gen() % 9000 : Gen() % 200;
      size_t Alignment = size_t(1) << (Gen() % 7);
      auto *P = static_cast<unsigned char *>(A.Allocate(Size, Alignment));
      Requested += Size;
      if (Size == 0)
        continue;
      ASSERT_EQ(0u, addr(P) % Alignment) << "request " << I;
      unsigned char Fill = static_cast<unsigned char>(I);
      std::memset(P, Fill, Size);
      Blocks.push_back({P, Size, Fill});
    }
    EXPECT_EQ(Requested, A.getBytesAllocated());
    for (const Block &B : Blocks)
      for (size_t J = 0; J != B.Size; ++J)
        ASSERT_EQ(B.Fill, B.P[J]) << "block of " << B.Size << " bytes";
    A.Reset();
  }
}

TEST(AllocatorTest, MallocAllocator) {
  MallocAllocator M;
  int *P = M.Allocate<int>(4);
  P[3] = 7;
  EXPECT_EQ(7, P[3]);
  M.Deallocate(P, 4);
}

/// Counts live objects; a destructor run on bytes that hold no object is
/// caught by the mark.
struct Token {
  static int Live, Bad;
  static constexpr uint32_t Mark = 0x70CE2C0D;
  uint32_t M = Mark;
  char Payload[20];
  Token() { ++Live; }
  ~Token() {
    if (M != Mark)
      ++Bad;
    M = 0;
    --Live;
  }
};
int Token::Live = 0;
int Token::Bad = 0;

TEST(AllocatorTest, DestroyAllRunsEachDestructorOnce) {
  Token::Live = Token::Bad = 0;
  {
    SpecificBumpPtrAllocator<Token> A;
    // One and a half slabs of single tokens.
    size_t PerSlab = 4096 / sizeof(Token);
    for (size_t I = 0; I != PerSlab * 3 / 2; ++I)
      new (A.Allocate()) Token;
    // A block too large for any slab: a custom-sized slab.
    Token *Block = A.Allocate(200);
    for (int I = 0; I != 200; ++I)
      new (Block + I) Token;
    EXPECT_EQ(static_cast<int>(PerSlab * 3 / 2 + 200), Token::Live);
    A.DestroyAll();
    EXPECT_EQ(0, Token::Live);
    EXPECT_EQ(0, Token::Bad);

    // After DestroyAll the arena is reset and can be used again.
    new (A.Allocate()) Token;
    EXPECT_EQ(1, Token::Live);
  }
  EXPECT_EQ(0, Token::Live);
  EXPECT_EQ(0, Token::Bad);
}

TEST(AllocatorTest, DestroyAllSkipsAnAbandonedTail) {
  // Blocks of several tokens that don't fit the rest of a slab leave a tail
  // large enough for whole tokens; nothing in it may be destroyed.
  Token::Live = Token::Bad = 0;
  {
    SpecificBumpPtrAllocator<Token> A;
    size_t PerSlab = 4096 / sizeof(Token);
    for (size_t I = 0; I != PerSlab - 5; ++I)
      new (A.Allocate()) Token;
    for (int Round = 0; Round != 3; ++Round) {
      Token *Block = A.Allocate(PerSlab - 2);
      for (size_t I = 0; I != PerSlab - 2; ++I)
        new (Block + I) Token;
    }
    A.DestroyAll();
    EXPECT_EQ(0, Token::Live);
    EXPECT_EQ(0, Token::Bad);
  }
}

/// Whether the kernel has the mapping that holds P marked for huge pages
/// (VmFlags "hg" in /proc/self/smaps).
bool markedForHugePages(const void *P) {
  std::ifstream Smaps("/proc/self/smaps");
  std::string Line;
  bool Inside = false;
  while (std::getline(Smaps, Line)) {
    unsigned long Begin, End;
    if (std::sscanf(Line.c_str(), "%lx-%lx ", &Begin, &End) == 2 &&
        Line.find(':') > Line.find(' ')) {
      Inside = Begin <= addr(P) && addr(P) < End;
      continue;
    }
    if (Inside && Line.compare(0, 8, "VmFlags:") == 0)
      return Line.find(" hg") != std::string::npos;
  }
  return false;
}

TEST(AllocatorTest, HugePageAllocatorAlignsLargeRequestsToHugePages) {
  HugePageAllocator A;
  constexpr size_t Huge = HugePageAllocator::HugePageSize;
  // Below a huge page: plain malloc, usable at the asked alignment.
  char *Small = static_cast<char *>(A.Allocate(100, 16));
  ASSERT_NE(nullptr, Small);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(Small) % 16);
  Small[99] = 'x';
  A.Deallocate(Small, 100, 16);
  // From a huge page up, on a huge-page boundary, every byte writable.
  for (size_t Size : {Huge, Huge + 1, 3 * Huge - 5}) {
    char *Big = static_cast<char *>(A.Allocate(Size, 64));
    ASSERT_NE(nullptr, Big);
    if (HugePageAllocator::UsesMappings) {
      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(Big) % Huge) << Size;
      // Where the kernel has transparent huge pages at all.
      if (std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {
        EXPECT_TRUE(markedForHugePages(Big)) << Size;
      }
    }
    Big[0] = 'a';
    Big[Size - 1] = 'z';
    EXPECT_EQ('z', Big[Size - 1]);
    A.Deallocate(Big, Size, 64);
  }
}

TEST(AllocatorTest, SpecificArenaOverHugePagesDestroysEveryObject) {
  // Slabs doubling from 64 KiB pass the huge-page size after a few slabs;
  // every object in every slab is destroyed once, none twice.
  Token::Live = Token::Bad = 0;
  {
    SpecificBumpPtrAllocator<
        Token, BumpPtrAllocatorImpl<HugePageAllocator, 64 * 1024, 64 * 1024, 1>>
        A;
    size_t Count = (8 * HugePageAllocator::HugePageSize) / sizeof(Token);
    for (size_t I = 0; I != Count; ++I)
      new (A.Allocate()) Token;
    EXPECT_EQ(static_cast<int>(Count), Token::Live);
    A.DestroyAll();
    EXPECT_EQ(0, Token::Live);
    EXPECT_EQ(0, Token::Bad);
  }
  EXPECT_EQ(0, Token::Live);
}

TEST(AllocatorTest, VectorOnHugePagesKeepsItsElementsAcrossGrowth) {
  // Growing crosses from malloc'd room to huge-page mappings and between
  // mappings; each move keeps the values, and shrinking goes back to malloc.
  std::vector<uint32_t, HugePageVectorAllocator<uint32_t>> V;
  constexpr size_t Count = (5 * HugePageAllocator::HugePageSize) / 4 + 7;
  for (uint32_t I = 0; I != Count; ++I)
    V.push_back(I * 2654435761u);
  if (HugePageAllocator::UsesMappings) {
    EXPECT_EQ(0u, addr(V.data()) % HugePageAllocator::HugePageSize);
  }
  for (uint32_t I = 0; I != Count; ++I)
    ASSERT_EQ(I * 2654435761u, V[I]) << I;
  V.resize(10);
  V.shrink_to_fit();
  EXPECT_EQ(10u, V.size());
  EXPECT_EQ(9u * 2654435761u, V.back());
}

TEST(StringSaverTest, Save) {
  BumpPtrAllocator A;
  StringSaver Saver(A);
  std::string Src = "word";
  StringRef S = Saver.save(Src);
  Src[0] = 'x';
  EXPECT_EQ("word", S);
  EXPECT_EQ('\0', S.data()[4]);
  StringRef E = Saver.save(StringRef());
  EXPECT_EQ(0u, E.size());
  ASSERT_NE(nullptr, E.data());
  EXPECT_EQ('\0', E.data()[0]);
  StringRef WithNul = Saver.save(StringRef("a\0b", 3));
  EXPECT_EQ(3u, WithNul.size());
  EXPECT_EQ('b', WithNul[2]);
  EXPECT_EQ(&A, &Saver.getAllocator());
}

} // namespace
