#include "support/FoldingSet.h"
#include "support/Hashing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

using namespace oxil;

namespace {

/// A node profiled like a module macro: a number and a pointer.
struct PairNode : FoldingSetNode {
  uint64_t Number;
  const void *Pointer;

  PairNode(uint64_t Number, const void *Pointer)
      : Number(Number), Pointer(Pointer) {}

  void Profile(FoldingSetNodeID &ID) const {
    ID.AddInteger(Number);
    ID.AddPointer(Pointer);
  }
};

FoldingSetNodeID profileOf(uint64_t Number, const void *Pointer) {
  FoldingSetNodeID ID;
  ID.AddInteger(Number);
  ID.AddPointer(Pointer);
  return ID;
}

bool isTagged(void *P) { return reinterpret_cast<uintptr_t>(P) & 1; }
void **untag(void *P) {
  uintptr_t Bits = reinterpret_cast<uintptr_t>(P) & ~uintptr_t(1);
  return reinterpret_cast<void **>(Bits);
}

/// The bucket whose chain N ends in, found by walking N's chain.
void **bucketOf(const FoldingSetNode *N) {
  void *P = N->getNextInBucket();
  while (!isTagged(P)) {
    EXPECT_NE(nullptr, P) << "a stored node has a null link";
    if (!P)
      return nullptr;
    P = static_cast<FoldingSetNode *>(P)->getNextInBucket();
  }
  return untag(P);
}

/// Every node ends its chain at a tagged bucket whose chain leads back to
/// it, the buckets lie in one table, and the chains hold exactly the nodes.
void checkChains(const FoldingSet<PairNode> &Set,
                 const std::vector<std::unique_ptr<PairNode>> &Nodes) {
  std::set<void **> Buckets;
  for (const auto &N : Nodes) {
    void **Bucket = bucketOf(N.get());
    ASSERT_NE(nullptr, Bucket);
    bool Found = false;
    for (void *P = *Bucket; !isTagged(P);
         P = static_cast<FoldingSetNode *>(P)->getNextInBucket())
      Found |= P == N.get();
    EXPECT_TRUE(Found) << "node " << N->Number << " not on its bucket's chain";
    Buckets.insert(Bucket);
  }
  size_t Chained = 0;
  for (void **Bucket : Buckets)
    for (void *P = *Bucket; !isTagged(P);
         P = static_cast<FoldingSetNode *>(P)->getNextInBucket())
      ++Chained;
  EXPECT_EQ(Nodes.size(), Chained);
  if (!Buckets.empty()) {
    EXPECT_LT(*Buckets.rbegin() - *Buckets.begin(),
              std::ptrdiff_t(Set.capacity()));
  }
}

TEST(FoldingSetTest, NodeIDWords) {
  FoldingSetNodeID ID;
  ID.AddInteger(0x1122334455667788ULL);
  ID.AddPointer(reinterpret_cast<const void *>(uintptr_t(0xaabbccdd00112233)));
  const unsigned Expected[] = {0x55667788u, 0x11223344u, 0x00112233u,
                               0xaabbccddu};
  ASSERT_EQ(4u, ID.size());
  for (unsigned I = 0; I < 4; ++I)
    EXPECT_EQ(Expected[I], ID.data()[I]) << "word " << I;

  // The hash is that of the words' bytes, truncated to 32 bits.
  uint64_t Full = hash_combine_range(Expected, Expected + 4);
  EXPECT_EQ(unsigned(Full), ID.ComputeHash());
  EXPECT_EQ(ID.ComputeHash(), FoldingSetNodeIDRef(Expected, 4).ComputeHash());
  EXPECT_EQ(unsigned(hashing::detail::hash_bytes(
                reinterpret_cast<const char *>(Expected), 16)),
            ID.ComputeHash());
  FoldingSetNodeID Empty;
  EXPECT_EQ(unsigned(0x65b0c5ecc2c5cc82ULL), Empty.ComputeHash());

  EXPECT_TRUE(ID == FoldingSetNodeIDRef(Expected, 4));
  EXPECT_FALSE(ID == FoldingSetNodeIDRef(Expected, 3));
  EXPECT_TRUE(ID != Empty);
  ID.clear();
  EXPECT_TRUE(ID == Empty);

  // Sixteen 64-bit integers (32 words) stay inside the object.
  FoldingSetNodeID Long;
  for (uint64_t I = 0; I < 16; ++I)
    Long.AddInteger(I);
  const char *Data = reinterpret_cast<const char *>(Long.data());
  const char *Object = reinterpret_cast<const char *>(&Long);
  EXPECT_TRUE(Data >= Object && Data < Object + sizeof(Long));
}

TEST(FoldingSetTest, FindInsertAndFindAgain) {
  FoldingSet<PairNode> Set(/*Log2InitSize=*/3);
  int Anchor[4];
  std::vector<std::unique_ptr<PairNode>> Nodes;

  void *InsertPos = nullptr;
  EXPECT_EQ(nullptr,
            Set.FindNodeOrInsertPos(profileOf(1, &Anchor[0]), InsertPos));
  ASSERT_NE(nullptr, InsertPos);
  Nodes.push_back(std::make_unique<PairNode>(1, &Anchor[0]));
  Set.InsertNode(Nodes.back().get(), InsertPos);
  // The first node of an empty bucket points at that bucket, tagged.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(InsertPos) | 1,
            reinterpret_cast<uintptr_t>(Nodes.back()->getNextInBucket()));
  EXPECT_EQ(1u, Set.size());

  void *Again = &Anchor[0];
  EXPECT_EQ(Nodes[0].get(),
            Set.FindNodeOrInsertPos(profileOf(1, &Anchor[0]), Again));
  EXPECT_EQ(nullptr, Again) << "a found node has no insert position";

  // Profiles that differ in one word are different nodes.
  EXPECT_EQ(nullptr,
            Set.FindNodeOrInsertPos(profileOf(1, &Anchor[1]), InsertPos));
  EXPECT_EQ(nullptr,
            Set.FindNodeOrInsertPos(profileOf(2, &Anchor[0]), InsertPos));
  const uint64_t HighWordDiffers = 1 + (uint64_t(1) << 32);
  EXPECT_EQ(nullptr, Set.FindNodeOrInsertPos(
                         profileOf(HighWordDiffers, &Anchor[0]), InsertPos));
  EXPECT_FALSE(Set.empty());
  EXPECT_EQ(8u, Set.capacity());
}

TEST(FoldingSetTest, SharedBucketChains) {
  // One bucket: every node shares the chain until the table grows, so the
  // lookups must compare profiles along it.
  FoldingSet<PairNode> Set(/*Log2InitSize=*/0);
  std::vector<std::unique_ptr<PairNode>> Nodes;
  for (uint64_t I = 0; I < 2; ++I) {
    void *InsertPos;
    ASSERT_EQ(nullptr,
              Set.FindNodeOrInsertPos(profileOf(I, nullptr), InsertPos));
    Nodes.push_back(std::make_unique<PairNode>(I, nullptr));
    Set.InsertNode(Nodes.back().get(), InsertPos);
  }
  EXPECT_EQ(1u, Set.capacity());
  // Newest first: the second node heads the chain and leads to the first,
  // which ends it.
  EXPECT_EQ(Nodes[0].get(), Nodes[1]->getNextInBucket());
  EXPECT_TRUE(isTagged(Nodes[0]->getNextInBucket()));
  for (uint64_t I = 0; I < 2; ++I) {
    void *InsertPos;
    EXPECT_EQ(Nodes[I].get(),
              Set.FindNodeOrInsertPos(profileOf(I, nullptr), InsertPos));
  }
  checkChains(Set, Nodes);
}

TEST(FoldingSetTest, GrowsPastTwoNodesPerBucket) {
  FoldingSet<PairNode> Set(/*Log2InitSize=*/2);
  std::vector<std::unique_ptr<PairNode>> Nodes;
  int Anchor;
  struct Step {
    unsigned NodesAfter, BucketsAfter;
  };
  // Four buckets hold eight nodes; the ninth doubles them, the seventeenth
  // doubles them again.
  const Step Steps[] = {{1, 4},  {8, 4},   {9, 8},   {16, 8},
                        {17, 16}, {33, 32}, {200, 128}};
  for (const Step &S : Steps) {
    while (Nodes.size() < S.NodesAfter) {
      uint64_t Number = Nodes.size() * 7919;
      void *InsertPos;
      ASSERT_EQ(nullptr, Set.FindNodeOrInsertPos(profileOf(Number, &Anchor),
                                                 InsertPos));
      Nodes.push_back(std::make_unique<PairNode>(Number, &Anchor));
      Set.InsertNode(Nodes.back().get(), InsertPos);
    }
    EXPECT_EQ(S.NodesAfter, Set.size());
    EXPECT_EQ(S.BucketsAfter, Set.capacity()) << "after " << S.NodesAfter;
    // Every earlier node is still found, and every chain is intact.
    for (const auto &N : Nodes) {
      void *InsertPos;
      EXPECT_EQ(N.get(), Set.FindNodeOrInsertPos(profileOf(N->Number, &Anchor),
                                                 InsertPos))
          << "node " << N->Number << " after " << S.NodesAfter;
    }
    checkChains(Set, Nodes);
  }
}

TEST(FoldingSetTest, MatchesAStdSet) {
  // Random profiles with many repeats: a node is stored only when the set
  // did not already hold an equal one, exactly as a std::set would decide.
  std::mt19937_64 Engine(0xf01d);
  FoldingSet<PairNode> Set(/*Log2InitSize=*/1);
  std::map<std::pair<uint64_t, uintptr_t>, PairNode *> Oracle;
  std::vector<std::unique_ptr<PairNode>> Nodes;
  static char Pointers[16];
  for (unsigned Iter = 0; Iter < 5000; ++Iter) {
    uint64_t Number = Engine() % 300;
    if (Engine() % 4 == 0)
      Number |= Engine() << 32;
    const void *Pointer = &Pointers[Engine() % 16];
    auto Key = std::make_pair(Number, reinterpret_cast<uintptr_t>(Pointer));

    void *InsertPos;
    PairNode *Found =
        Set.FindNodeOrInsertPos(profileOf(Number, Pointer), InsertPos);
    auto It = Oracle.find(Key);
    if (It != Oracle.end()) {
      EXPECT_EQ(It->second, Found) << "number " << Number;
      continue;
    }
    ASSERT_EQ(nullptr, Found) << "number " << Number;
    Nodes.push_back(std::make_unique<PairNode>(Number, Pointer));
    Set.InsertNode(Nodes.back().get(), InsertPos);
    Oracle[Key] = Nodes.back().get();
  }
  EXPECT_EQ(Oracle.size(), Set.size());
  checkChains(Set, Nodes);
}

} // namespace
