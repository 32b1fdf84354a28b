/*
 * Tests a pointer set that keeps a few values in an inline array and moves to a hashed table when
 * they no longer fit. Many checks read the slot order through iteration, so they pin down array
 * sizes, growth points, tombstone reuse and probe order as well as membership. The pointers are
 * mostly made-up addresses, which makes their home slots repeatable from run to run. A random run
 * against std::set covers mixed operations, and the remaining tests cover clear, move, copy and
 * swap between the inline and table forms.
 */
#include "support/SmallPtrSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

using namespace oxil;

namespace {

// Fake pointer values: never dereferenced, aligned like real records.
void *P(uintptr_t I) { return reinterpret_cast<void *>((I + 1) * 16); }

// The result follows slot order, not insertion order, so exact comparisons also check where a
// value was placed.
template <typename SetT> std::vector<void *> contents(const SetT &S) {
  return std::vector<void *>(S.begin(), S.end());
}

// Must match the set's own hash, or the collision test picks the wrong values. Size has to be a
// power of two for the mask to work. P(0) is 16, so its slot among 128 is (1 ^ 0) & 127 = 1.
unsigned bucketOf(void *V, unsigned Size) {
  uint32_t A = uint32_t(reinterpret_cast<uintptr_t>(V));
  return ((A >> 4) ^ (A >> 9)) & (Size - 1);
}

TEST(SmallPtrSetTest, InlineUntilAFifthValueArrives) {
  SmallPtrSet<void *, 4> S;
  for (unsigned I = 0; I != 4; ++I)
    EXPECT_TRUE(S.insert(P(I)).second);
  EXPECT_TRUE(S.isSmall());
  // An existing value does not move the set out of its inline array.
  EXPECT_FALSE(S.insert(P(2)).second);
  EXPECT_TRUE(S.isSmall());
  EXPECT_EQ(4u, S.getArraySize());
  EXPECT_TRUE(S.insert(P(4)).second);
  EXPECT_FALSE(S.isSmall());
  EXPECT_EQ(128u, S.getArraySize());
  EXPECT_EQ(5u, S.size());
  for (unsigned I = 0; I != 5; ++I)
    EXPECT_EQ(1u, S.count(P(I))) << I;
}

TEST(SmallPtrSetTest, GrowsWhenThreeQuartersFullBeforeLookingUp) {
  SmallPtrSet<void *, 4> S;
  // The last insert finds 95 values, under three quarters of 128, so the table keeps its size. The
  // next insert finds 96, which is exactly three quarters, and doubles it.
  for (unsigned I = 0; I != 96; ++I)
    S.insert(P(I));
  EXPECT_EQ(128u, S.getArraySize());
  // The growth test comes first: even a value already present grows it.
  EXPECT_FALSE(S.insert(P(0)).second);
  EXPECT_EQ(256u, S.getArraySize());
  EXPECT_EQ(96u, S.size());

  SmallPtrSet<void *, 4> T;
  for (unsigned I = 0; I != 97; ++I)
    T.insert(P(I));
  EXPECT_EQ(256u, T.getArraySize());
}

TEST(SmallPtrSetTest, SmallSetReusesTheLastTombstone) {
  SmallPtrSet<void *, 8> S;
  for (unsigned I = 0; I != 4; ++I)
    S.insert(P(I));
  EXPECT_TRUE(S.erase(P(1)));
  EXPECT_TRUE(S.erase(P(2)));
  EXPECT_FALSE(S.erase(P(2)));
  EXPECT_EQ(0u, S.count(P(1)));
  EXPECT_EQ(2u, S.getNumTombstones());
  EXPECT_EQ((std::vector<void *>{P(0), P(3)}), contents(S));
  // The slots now read P(0), tombstone, tombstone, P(3). P(9) takes the later tombstone at index
  // 2, and P(10) then takes index 1.
  S.insert(P(9));
  EXPECT_EQ(1u, S.getNumTombstones());
  EXPECT_EQ((std::vector<void *>{P(0), P(9), P(3)}), contents(S));
  S.insert(P(10));
  S.insert(P(11)); // appended after the prefix of four
  EXPECT_EQ((std::vector<void *>{P(0), P(10), P(9), P(3), P(11)}),
            contents(S));
}

TEST(SmallPtrSetTest, LargeSetReusesTheFirstTombstoneOnThePath) {
  // Four values that share a home slot in a 128-slot table.
  std::vector<void *> Same;
  void *First = P(0);
  // Searches upward for three more values with the same home slot. The first hit is P(132): its
  // address is 2128, and (133 ^ 4) & 127 is 1, the slot of P(0).
  for (uintptr_t I = 1; Same.size() < 3; ++I)
    if (bucketOf(P(I), 128) == bucketOf(First, 128))
      Same.push_back(P(I));
  unsigned Home = bucketOf(First, 128);
  // Probe steps grow by one, so the path is Home, Home + 1, Home + 3, Home + 6. Wrapping round
  // would change the iteration order the checks below rely on.
  ASSERT_LT(Home + 6, 128u) << "probe path would wrap";

  SmallPtrSet<void *, 1> S;
  S.insert(First);     // inline
  S.insert(Same[0]);   // table of 128: First at Home, Same[0] at Home + 1
  S.insert(Same[1]);   // Home + 3
  ASSERT_EQ(128u, S.getArraySize());
  EXPECT_EQ((std::vector<void *>{First, Same[0], Same[1]}), contents(S));
  S.erase(First);
  S.erase(Same[0]);
  S.insert(Same[2]); // takes Home, the first tombstone
  EXPECT_EQ((std::vector<void *>{Same[2], Same[1]}), contents(S));
  EXPECT_EQ(1u, S.getNumTombstones());
}

TEST(SmallPtrSetTest, ClearShrinksAMostlyEmptyTable) {
  struct Row {
    unsigned Values, ArrayAfterClear;
  };
  // The expected size is the count rounded up to a power of two and doubled, with 32 as the least:
  // 100 gives 128 then 256, 17 gives 32 then 64, and 16 and 10 both end at 32. For 300 it gives
  // 512 then 1024, the size already there.
  const Row Rows[] = {{100, 256}, {10, 32}, {300, 1024}, {17, 64}, {16, 32}};
  for (const Row &R : Rows) {
    SmallPtrSet<void *, 4> S;
    for (unsigned I = 0; I != 768; ++I)
      S.insert(P(I));
    ASSERT_EQ(1024u, S.getArraySize());
    // Keeps the first R.Values pointers, so the table stays at 1024 slots, many of them
    // tombstones, when clear has to choose a new size.
    for (unsigned I = R.Values; I != 768; ++I)
      S.erase(P(I));
    ASSERT_EQ(R.Values, S.size());
    S.clear();
    EXPECT_EQ(R.ArrayAfterClear, S.getArraySize()) << R.Values << " values";
    EXPECT_TRUE(S.empty());
    EXPECT_TRUE(S.begin() == S.end());
    EXPECT_EQ(0u, S.count(P(1)));
    S.insert(P(5));
    EXPECT_EQ((std::vector<void *>{P(5)}), contents(S));
  }
}

TEST(SmallPtrSetTest, AgainstStdSet) {
  std::mt19937 Rng(77);
  SmallPtrSet<void *, 8> S;
  std::set<void *> Oracle;
  for (unsigned Step = 0; Step != 20000; ++Step) {
    // With 400 possible pointers over 20000 steps, duplicate inserts, failed erasures and reused
    // slots come up often.
    void *V = P(Rng() % 400);
    switch (Rng() % 4) {
    case 0:
    case 1:
      ASSERT_EQ(Oracle.insert(V).second, S.insert(V).second) << Step;
      break;
    case 2:
      ASSERT_EQ(Oracle.erase(V) == 1, S.erase(V)) << Step;
      break;
    default:
      ASSERT_EQ(Oracle.count(V), S.count(V)) << Step;
      ASSERT_EQ(Oracle.count(V) == 1, S.find(V) != S.end()) << Step;
    }
    ASSERT_EQ(Oracle.size(), S.size()) << Step;
    if (Step % 1000 == 0) {
      std::vector<void *> Walk = contents(S);
      ASSERT_EQ(Oracle, std::set<void *>(Walk.begin(), Walk.end()));
      ASSERT_EQ(Oracle.size(), Walk.size()); // no marker, no duplicate
    }
  }
}

TEST(SmallPtrSetTest, MoveLeavesTheSourceSmallEmptyAndUsable) {
  SmallPtrSet<void *, 4> Large;
  for (unsigned I = 0; I != 10; ++I)
    Large.insert(P(I));
  // The table changes owner with its size of 128, and the source goes back to its inline array of
  // 4. Reading Large afterwards is intended.
  SmallPtrSet<void *, 4> Taken(std::move(Large));
  EXPECT_EQ(10u, Taken.size());
  EXPECT_EQ(128u, Taken.getArraySize());
  EXPECT_TRUE(Large.isSmall());
  EXPECT_TRUE(Large.empty());
  EXPECT_EQ(4u, Large.getArraySize());
  Large.insert(P(50));
  EXPECT_EQ(1u, Large.count(P(50)));

  SmallPtrSet<void *, 4> Small;
  Small.insert(P(1));
  Small.insert(P(2));
  // An inline array cannot change owner, so here the values themselves are copied and the source
  // is emptied.
  SmallPtrSet<void *, 4> Copied(std::move(Small));
  EXPECT_TRUE(Copied.isSmall());
  EXPECT_EQ((std::vector<void *>{P(1), P(2)}), contents(Copied));
  EXPECT_TRUE(Small.empty());

  Taken = std::move(Copied); // frees Taken's table, copies the values
  EXPECT_TRUE(Taken.isSmall());
  EXPECT_EQ(2u, Taken.size());
}

TEST(SmallPtrSetTest, CopyAndSwap) {
  SmallPtrSet<void *, 4> Small{P(1), P(2)}, Large;
  for (unsigned I = 0; I != 20; ++I)
    Large.insert(P(I + 100));
  SmallPtrSet<void *, 4> C(Large);
  EXPECT_EQ(20u, C.size());
  EXPECT_EQ(1u, C.count(P(119)));

  C = Small; // copying a small set into a large one makes it small
  EXPECT_TRUE(C.isSmall());
  EXPECT_EQ((std::vector<void *>{P(1), P(2)}), contents(C));
  C = Large;
  EXPECT_FALSE(C.isSmall());
  EXPECT_EQ(20u, C.size());

  // Swaps an inline set with a table, so each side has to change form; the swap with Other below
  // has both sides inline.
  Small.swap(Large);
  EXPECT_EQ(20u, Small.size());
  EXPECT_FALSE(Small.isSmall());
  EXPECT_TRUE(Large.isSmall());
  EXPECT_EQ((std::vector<void *>{P(1), P(2)}), contents(Large));
  SmallPtrSet<void *, 4> Other{P(7)};
  Other.swap(Large);
  EXPECT_EQ((std::vector<void *>{P(7)}), contents(Large));
  EXPECT_EQ((std::vector<void *>{P(1), P(2)}), contents(Other));
}

struct alignas(8) Node {
  int V;
};

TEST(SmallPtrSetTest, TypedPointers) {
  Node A{1}, B{2};
  SmallPtrSet<const Node *, 2> S;
  S.insert(&A);
  S.insert(&B);
  int Sum = 0;
  // These are addresses of real objects, unlike those from P, so the loop may dereference them.
  for (const Node *N : S)
    Sum += N->V;
  EXPECT_EQ(3, Sum);
  EXPECT_TRUE(S.contains(&A));
}

} // namespace
