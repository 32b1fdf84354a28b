/*
 * Exercises the open-addressing hash map, its variant with inline buckets and the sets built on
 * them. The first tests pin the reserved keys and hash values, because later ones compute bucket
 * positions and table sizes from them. The map tests then follow the table through insertion,
 * probing, erasure with tombstones, growth, rebuilding and clearing, and compare a random run with
 * std::map. A value type that counts its live objects checks that copying, moving and clearing
 * construct and destroy in balance.
 */
#include "support/DenseMap.h"
#include "support/DenseSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>

using namespace oxil;

namespace {

// The alignment matters, not the member: reserved pointer keys are shifted left by the known low
// zero bits. Eight-byte alignment gives three bits, so the keys are -1 << 3 = -8 and -2 << 3 =
// -16. For void pointers the shift is two, giving -4 and -8.
struct alignas(8) Record {
  int X;
};

uintptr_t bits(const void *P) { return reinterpret_cast<uintptr_t>(P); }

// One reserved key marks an empty bucket and the other an erased one, so neither can be stored as
// an ordinary key.
TEST(DenseMapInfoTest, ReservedKeys) {
  EXPECT_EQ(~uintptr_t(0) - 7, bits(DenseMapInfo<Record *>::getEmptyKey()));
  EXPECT_EQ(~uintptr_t(0) - 15,
            bits(DenseMapInfo<Record *>::getTombstoneKey()));
  EXPECT_EQ(~uintptr_t(0) - 7,
            bits(DenseMapInfo<const Record *>::getEmptyKey()));
  EXPECT_EQ(~uintptr_t(0) - 3,
            bits(DenseMapInfo<const void *>::getEmptyKey()));
  EXPECT_EQ(~uintptr_t(0) - 7,
            bits(DenseMapInfo<const void *>::getTombstoneKey()));
  EXPECT_EQ(0xffffffffu, DenseMapInfo<unsigned>::getEmptyKey());
  EXPECT_EQ(0xfffffffeu, DenseMapInfo<unsigned>::getTombstoneKey());
  // These rows expect long to be 64 bits wide. long and long long reserve different tombstones,
  // MAX - 1 and MIN, so the usable key range depends on which of the two types is named.
  EXPECT_EQ(INT64_MAX, DenseMapInfo<long>::getEmptyKey());
  EXPECT_EQ(INT64_MAX - 1, DenseMapInfo<long>::getTombstoneKey());
  EXPECT_EQ(INT64_MAX, DenseMapInfo<long long>::getEmptyKey());
  EXPECT_EQ(INT64_MIN, DenseMapInfo<long long>::getTombstoneKey());
  auto PE = DenseMapInfo<std::pair<unsigned, unsigned>>::getEmptyKey();
  EXPECT_EQ(0xffffffffu, PE.first);
  EXPECT_EQ(0xffffffffu, PE.second);
}

TEST(DenseMapInfoTest, Hashes) {
  struct Row {
    uintptr_t Address;
    unsigned Hash;
  };
  // (A >> 4) ^ (A >> 9) over the low 32 bits of the address.
  const Row PtrRows[] = {{0x10, 0x1},
                         {0x200, 0x20 ^ 0x1},
                         {0x12345678, 0x01234567 ^ 0x00091a2b},
                         {0xabcd00001000, 0x100 ^ 0x8}};
  for (const Row &R : PtrRows)
    EXPECT_EQ(R.Hash, DenseMapInfo<const void *>::getHashValue(
                          reinterpret_cast<const void *>(R.Address)))
        << std::hex << R.Address;

  EXPECT_EQ(37u, DenseMapInfo<unsigned>::getHashValue(1));
  // The product is truncated to 32 bits: 0x100000001 * 37 = 0x2500000025, which leaves 0x25 = 37.
  // This key therefore collides with key 1.
  EXPECT_EQ(unsigned(0x100000000ULL * 37 + 37),
            DenseMapInfo<long>::getHashValue(0x100000001L));
  EXPECT_EQ(unsigned(uint64_t(-2) * 37),
            DenseMapInfo<long long>::getHashValue(-2));

  struct MixRow {
    unsigned A, B, Hash;
  };
  // The literal results pin the mixing function, so a change to it fails here. The rows for (1, 2)
  // and (2, 1) show that the order of the members matters.
  const MixRow MixRows[] = {{0, 0, 0x9c352659},
                            {1, 2, 0x209cfeb0},
                            {2, 1, 0x2f3d69a8},
                            {0xffffffff, 0xffffffff, 0x32582c16},
                            {5, 0, 0xf0d16fb9}};
  for (const MixRow &R : MixRows)
    EXPECT_EQ(R.Hash, densemap_detail::combineHashValue(R.A, R.B))
        << R.A << "," << R.B;
  // A pair hashes the members' hashes.
  EXPECT_EQ(densemap_detail::combineHashValue(37, 74),
            (DenseMapInfo<std::pair<unsigned, unsigned>>::getHashValue(
                {1u, 2u})));
}

// Lookups and erasure on a fresh map must work without a table and must not create one; lookup
// returns a value-initialised result. The first insertion allocates 64 buckets.
TEST(DenseMapTest, NoBucketsUntilFirstInsertion) {
  DenseMap<unsigned, int> M;
  EXPECT_EQ(0u, M.getNumBuckets());
  EXPECT_TRUE(M.find(5) == M.end());
  EXPECT_EQ(0u, M.count(5));
  EXPECT_EQ(0, M.lookup(5));
  EXPECT_FALSE(M.erase(5));
  EXPECT_EQ(0u, M.getNumBuckets());
  EXPECT_TRUE(M.begin() == M.end());
  M[5] = 1;
  EXPECT_EQ(64u, M.getNumBuckets());
}

// The table doubles when the new entry would bring it to three quarters. Of 64 buckets that is 48:
// entry 47 still fits, entry 48 moves to 128. The same rule gives 96 for 128 buckets and 192 for
// 256.
TEST(DenseMapTest, GrowsBeforeTheEntryThatFillsThreeQuarters) {
  DenseMap<unsigned, unsigned> M;
  struct Row {
    unsigned Entries, Buckets;
  };
  const Row Rows[] = {{1, 64},   {47, 64},  {48, 128},
                      {95, 128}, {96, 256}, {192, 512}};
  unsigned Inserted = 0;
  for (const Row &R : Rows) {
    // The map and the counter carry over between rows, so the row totals must be in ascending
    // order.
    while (Inserted < R.Entries) {
      M.try_emplace(Inserted, Inserted * 3);
      ++Inserted;
    }
    EXPECT_EQ(R.Buckets, M.getNumBuckets()) << R.Entries << " entries";
  }
  for (unsigned I = 0; I != Inserted; ++I)
    ASSERT_EQ(I * 3, M.lookup(I)) << I;
  EXPECT_EQ(Inserted, M.size());
}

// Keys congruent modulo 64 share a home bucket in a 64-bucket table (the
// hash is key * 37, and 37 is odd).
TEST(DenseMapTest, ProbeReusesTheFirstTombstone) {
  DenseMap<unsigned, int> M;
  M[1] = 10;   // bucket 37
  M[65] = 20;  // 38
  M[129] = 30; // 40
  // Gives the distance in buckets from key 1, so it works only while key 1 is in the map and the
  // table has not been reallocated.
  auto Pos = [&](unsigned K) { return &*M.find(K) - &*M.find(1); };
  EXPECT_EQ(1, Pos(65));
  EXPECT_EQ(3, Pos(129));

  // The addresses are saved before erasing, since the keys cannot be found afterwards. They stay
  // comparable because so few entries never make the 64-bucket table grow.
  auto *OldBucketOf65 = &*M.find(65);
  auto *OldBucketOf1 = &*M.find(1);
  EXPECT_TRUE(M.erase(65));
  EXPECT_TRUE(M.erase(1));
  EXPECT_EQ(2u, M.getNumTombstones());
  EXPECT_EQ(1u, M.size());

  // The path 37 (tombstone), 38 (tombstone), 40, 43 (empty): the first
  // tombstone takes the key.
  M[193] = 40;
  EXPECT_EQ(OldBucketOf1, &*M.find(193));
  EXPECT_EQ(1u, M.getNumTombstones());
  // Key 65 probes 37, now held by 193, and then the tombstone at 38. It must look on past 129 at
  // 40 to the empty bucket 43 before it knows it is absent, and only then takes 38.
  M[65] = 50;
  EXPECT_EQ(OldBucketOf65, &*M.find(65));
  EXPECT_EQ(0u, M.getNumTombstones());
  EXPECT_EQ(50, M.lookup(65));
  EXPECT_EQ(30, M.lookup(129));
  EXPECT_EQ(3u, M.size());
}

TEST(DenseMapTest, TombstonesTriggerARebuildAtTheSameSize) {
  DenseMap<unsigned, unsigned> M;
  for (unsigned K = 0; K != 40; ++K)
    M[K] = K;
  for (unsigned K = 0; K != 30; ++K)
    M.erase(K);
  ASSERT_EQ(64u, M.getNumBuckets());
  ASSERT_EQ(30u, M.getNumTombstones());
  ASSERT_EQ(10u, M.size());
  // Keys 40..63 have homes of their own, so they never reuse a tombstone;
  // the insertion that leaves at most 64 / 8 empty buckets rebuilds.
  for (unsigned K = 40; K != 55; ++K)
    M[K] = K;
  EXPECT_EQ(30u, M.getNumTombstones());
  EXPECT_EQ(25u, M.size());
  // Before this insertion 25 entries and 30 tombstones leave 9 empty buckets. The new entry would
  // leave 8, which is 64 / 8, so the table is rebuilt. With only 26 live entries it keeps its
  // size, and the tombstones vanish. Without the rebuild, searches for absent keys would grow ever
  // longer for lack of empty buckets to stop at.
  M[55] = 55;
  EXPECT_EQ(0u, M.getNumTombstones());
  EXPECT_EQ(64u, M.getNumBuckets());
  EXPECT_EQ(26u, M.size());
  for (unsigned K = 0; K != 56; ++K)
    EXPECT_EQ(K >= 30 ? 1u : 0u, M.count(K)) << K;
}

// insert and try_emplace leave the value of an existing key alone and report false, with the
// iterator on the old entry. operator[] and FindAndConstruct also add a missing key, with a
// value-initialised value.
TEST(DenseMapTest, InsertKeepsAnExistingValue) {
  DenseMap<const void *, std::string> M;
  Record R1, R2;
  EXPECT_TRUE(M.insert({&R1, "one"}).second);
  auto P = M.insert({&R1, "uno"});
  EXPECT_FALSE(P.second);
  EXPECT_EQ("one", P.first->second);
  auto Q = M.try_emplace(&R1, "ein");
  EXPECT_FALSE(Q.second);
  EXPECT_EQ("one", M[&R1]);
  EXPECT_EQ("", M[&R2]); // value-initialised
  EXPECT_EQ(2u, M.size());
  // The reference points into the bucket itself, so assigning through it changes what lookup
  // returns.
  std::string &V = M.FindAndConstruct(&R2).second;
  V = "two";
  EXPECT_EQ("two", M.lookup(&R2));
}

// Drawing from only 600 keys over 20000 steps makes overwrites, successful erasures and tombstone
// reuse frequent. The ASSERTs stop at the first difference, because later steps would only repeat
// its effects.
TEST(DenseMapTest, AgainstStdMap) {
  std::mt19937 Rng(1234);
  DenseMap<unsigned, unsigned> M;
  std::map<unsigned, unsigned> Oracle;
  for (unsigned Step = 0; Step != 20000; ++Step) {
    unsigned K = Rng() % 600;
    switch (Rng() % 3) {
    case 0:
      M[K] = Step;
      Oracle[K] = Step;
      break;
    case 1:
      ASSERT_EQ(Oracle.erase(K) == 1, M.erase(K)) << "step " << Step;
      break;
    default:
      ASSERT_EQ(Oracle.count(K), M.count(K)) << "step " << Step;
    }
    ASSERT_EQ(Oracle.size(), M.size()) << "step " << Step;
  }
  // Bucket order follows the hash, so the walk is collected in a sorted map before the comparison.
  std::map<unsigned, unsigned> Walked;
  for (auto &KV : M)
    Walked[KV.first] = KV.second;
  EXPECT_EQ(Oracle, Walked);
}

// Each constructor adds one to Live and the destructor takes one away; assignment changes neither.
// A moved-from object still counts until it is destroyed, so a container that moves a value
// without destroying the source leaves Live too high. The counter is shared, so tests reset it
// first.
struct Counted {
  static int Live;
  int V = 0;
  Counted() { ++Live; }
  Counted(int V) : V(V) { ++Live; }
  Counted(const Counted &O) : V(O.V) { ++Live; }
  Counted(Counted &&O) : V(O.V) { ++Live; }
  Counted &operator=(const Counted &) = default;
  ~Counted() { --Live; }
};
int Counted::Live = 0;

// Clearing picks the new size from the live entries, not from the peak. The rows match rounding
// the count up to a power of two and doubling it, with 64 as the minimum: 100 gives 128 and then
// 256, and 10 gives 64. With 300 entries the table is more than a quarter full and keeps its 1024
// buckets.
TEST(DenseMapTest, ClearShrinksAMostlyEmptyTable) {
  struct Row {
    unsigned Entries, BucketsAfterClear;
  };
  const Row Rows[] = {{100, 256}, {10, 64}, {33, 128}, {300, 1024}};
  for (const Row &R : Rows) {
    Counted::Live = 0;
    DenseMap<unsigned, Counted> M;
    for (unsigned K = 0; K != 700; ++K)
      M.try_emplace(K, int(K));
    ASSERT_EQ(1024u, M.getNumBuckets());
    for (unsigned K = R.Entries; K != 700; ++K)
      M.erase(K);
    M.clear();
    EXPECT_EQ(R.BucketsAfterClear, M.getNumBuckets()) << R.Entries;
    EXPECT_EQ(0, Counted::Live) << R.Entries;
    EXPECT_TRUE(M.empty());
    EXPECT_EQ(0u, M.getNumTombstones());
    EXPECT_TRUE(M.begin() == M.end());
    // Inserting again shows that the resized table was left initialised and usable.
    M.try_emplace(5, 5);
    EXPECT_EQ(5, M.lookup(5).V);
  }
  // A table of 64 buckets is never shrunk.
  DenseMap<unsigned, unsigned> Small;
  Small[1] = 1;
  Small.clear();
  EXPECT_EQ(64u, Small.getNumBuckets());

  SmallDenseMap<unsigned, unsigned, 4> SD;
  for (unsigned K = 0; K != 200; ++K)
    SD[K] = K;
  ASSERT_EQ(512u, SD.getNumBuckets());
  for (unsigned K = 3; K != 200; ++K)
    SD.erase(K);
  // Three entries are left in 512 heap buckets. Clearing shrinks to 64 buckets but does not return
  // to the inline storage.
  SD.clear();
  EXPECT_EQ(64u, SD.getNumBuckets());
  EXPECT_FALSE(SD.isSmall());
  SD[7] = 7;
  EXPECT_EQ(7u, SD.lookup(7));
}

TEST(DenseMapTest, ValuesAreDestroyedExactlyOnce) {
  Counted::Live = 0;
  {
    DenseMap<unsigned, Counted> M;
    for (unsigned K = 0; K != 100; ++K)
      M.try_emplace(K, int(K));
    EXPECT_EQ(100, Counted::Live);
    M.erase(7);
    EXPECT_EQ(99, Counted::Live);
    DenseMap<unsigned, Counted> Copy(M);
    EXPECT_EQ(198, Counted::Live);
    EXPECT_EQ(42, Copy.lookup(42).V);
    // The move takes over the table, so the count stays at 198 and the source is left empty but
    // reusable, as the assignment to Copy below shows.
    DenseMap<unsigned, Counted> Moved(std::move(Copy));
    EXPECT_EQ(198, Counted::Live);
    EXPECT_TRUE(Copy.empty());
    Moved.clear();
    EXPECT_EQ(99, Counted::Live);
    Copy = M;
    // Move assignment has to destroy the 99 values M held before it takes over those of Copy: 198
    // live objects become 99.
    M = std::move(Copy);
    EXPECT_EQ(99, Counted::Live);
  }
  EXPECT_EQ(0, Counted::Live);
}

TEST(SmallDenseMapTest, MovesToTheHeapOnItsFirstGrowth) {
  struct Row {
    unsigned Inline, EntryThatMoves;
  };
  // A generic lambda, because each inline size makes a different map type. The three-quarters rule
  // applies inline too: 2 buckets overflow at entry 2, 8 at entry 6 and 16 at entry 12. The first
  // heap table has 64 buckets whatever the inline size.
  auto Check = [](auto &M, unsigned MovesAt) {
    for (unsigned K = 1; K <= MovesAt; ++K) {
      M[K] = K * 10;
      EXPECT_EQ(K < MovesAt, M.isSmall()) << "entry " << K;
    }
    EXPECT_EQ(64u, M.getNumBuckets());
    for (unsigned K = 1; K <= MovesAt; ++K)
      EXPECT_EQ(K * 10, M.lookup(K));
  };
  SmallDenseMap<unsigned, unsigned, 2> M2;
  SmallDenseMap<unsigned, unsigned, 8> M8;
  SmallDenseMap<unsigned, unsigned, 16> M16;
  EXPECT_TRUE(M2.isSmall());
  EXPECT_EQ(2u, M2.getNumBuckets());
  Check(M2, 2);
  Check(M8, 6);
  Check(M16, 12);
}

TEST(SmallDenseMapTest, CopyMoveAndRebuildKeepValues) {
  Counted::Live = 0;
  {
    SmallDenseMap<unsigned, Counted, 4> Small, Large;
    Small.try_emplace(1, 1);
    Small.try_emplace(2, 2);
    for (unsigned K = 0; K != 10; ++K)
      Large.try_emplace(K, int(K));
    ASSERT_TRUE(Small.isSmall());
    ASSERT_FALSE(Large.isSmall());

    SmallDenseMap<unsigned, Counted, 4> A(Small), B(Large);
    EXPECT_TRUE(A.isSmall());
    EXPECT_FALSE(B.isSmall());
    EXPECT_EQ(9, B.lookup(9).V);

    // B is on the heap and A is inline, so both kinds of move are covered. Inline values cannot
    // change owner by handing over a pointer; they have to be moved one by one and their sources
    // destroyed.
    SmallDenseMap<unsigned, Counted, 4> C(std::move(B)), D(std::move(A));
    EXPECT_TRUE(B.empty() && B.isSmall());
    EXPECT_TRUE(A.empty() && A.isSmall());
    EXPECT_EQ(10u, C.size());
    EXPECT_EQ(2, D.lookup(2).V);
    // Here one map is on the heap and the other inline, so the swap must exchange the kind of
    // storage as well as the contents.
    C.swap(D);
    EXPECT_EQ(2u, C.size());
    EXPECT_EQ(10u, D.size());
    D = Small;
    EXPECT_TRUE(D.isSmall());
    // The terms are Small, Large, C and D. A and B were emptied by the moves, and the ten values D
    // got from the swap were destroyed by the assignment.
    EXPECT_EQ(2u + 10u + 2u + 2u, unsigned(Counted::Live));
    // An erase leaves a tombstone; a rebuild in place clears it.
    Small.erase(1);
    EXPECT_EQ(1u, Small.getNumTombstones());
    Small.try_emplace(3, 3);
    EXPECT_EQ(2, Small.lookup(2).V);
    EXPECT_EQ(3, Small.lookup(3).V);
  }
  EXPECT_EQ(0, Counted::Live);
}

TEST(DenseSetTest, SetInterface) {
  DenseSet<unsigned> S;
  EXPECT_TRUE(S.insert(3).second);
  EXPECT_FALSE(S.insert(3).second);
  S.insert({4u, 5u, 6u});
  EXPECT_EQ(4u, S.size());
  EXPECT_TRUE(S.contains(5));
  EXPECT_TRUE(S.erase(5));
  EXPECT_FALSE(S.contains(5));
  unsigned Sum = 0;
  for (unsigned V : S)
    Sum += V;
  // After 5 is erased, 3 + 4 + 6 remain. The comparison with T below lists them in another order,
  // since equality depends on membership alone.
  EXPECT_EQ(13u, Sum);
  EXPECT_EQ(64u, S.getNumBuckets());
  DenseSet<unsigned> T = {6u, 4u, 3u};
  EXPECT_TRUE(S == T);

  SmallDenseSet<const void *, 2> P;
  Record R1, R2;
  P.insert(&R1);
  EXPECT_EQ(2u, P.getNumBuckets());
  P.insert(&R2);
  EXPECT_EQ(64u, P.getNumBuckets());
  EXPECT_EQ(1u, P.count(&R2));
  // The set is stored as a map, so this guards against an empty value member taking space in each
  // bucket.
  static_assert(sizeof(densemap_detail::DenseSetPair<unsigned>) ==
                    sizeof(unsigned),
                "a set bucket is the key alone");
}

} // namespace
