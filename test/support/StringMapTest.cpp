/*
 * Pins down the string map's observable layout as well as its results: hash values, bucket counts,
 * probe order, tombstone reuse and entry addresses. Many expectations compare the iteration order,
 * which is the bucket order, so a change to the hash, the probing or the growth rule shows up here
 * even when lookups still work. Other tests count live values through copies, moves and erasure,
 * compare a long random run with std::map, and check maps that own or share an arena.
 */
#include "support/Allocator.h"
#include "support/StringMap.h"
#include "support/StringSet.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

using namespace oxil;

namespace {

// Returns the keys in iteration order, unsorted, so that callers can compare bucket positions.
template <typename MapT> std::vector<std::string> keys(const MapT &M) {
  std::vector<std::string> Out;
  for (const auto &E : M)
    Out.push_back(E.getKey().str());
  return Out;
}

TEST(StringMapTest, HashIsBernsteinFromZero) {
  struct Row {
    const char *Key;
    uint32_t Hash;
  };
  // Each step multiplies by 33 and adds the next byte. For "mu" that is 109 * 33 + 117 = 3714.
  const Row Rows[] = {{"", 0},
                      {"a", 97},
                      {"ab", 97 * 33 + 98},
                      {"mu", 3714},
                      {"alpha", 119041030},
                      {"omicron", 1718021719},
                      {"\xff", 255}}; // bytes are taken as unsigned
  for (const Row &R : Rows)
    EXPECT_EQ(R.Hash, StringMapImpl::hash(R.Key)) << R.Key;
  // Wraps in 32 bits.
  std::string Long(40, 'z');
  uint32_t H = 0;
  for (char C : Long)
    H = H * 33 + uint8_t(C);
  EXPECT_EQ(H, StringMapImpl::hash(Long));
}

TEST(StringMapTest, ReservedBucketCounts) {
  struct Row {
    unsigned Entries, Buckets;
  };
  // The nonzero rows fit the next power of two strictly above Entries * 4 / 3 + 1. One entry gives
  // 2 and so 4 buckets; 12 entries give 17 and so 32.
  const Row Rows[] = {{0, 0}, {1, 4}, {3, 8}, {12, 32}, {64, 128},
                      {8192, 16384}};
  for (const Row &R : Rows) {
    EXPECT_EQ(R.Buckets, StringMapImpl::getMinBucketToReserveForEntries(
                             R.Entries))
        << R.Entries;
    StringMap<int> M(R.Entries);
    EXPECT_EQ(R.Buckets, M.getNumBuckets()) << R.Entries;
  }
}

TEST(StringMapTest, FindAllocatesNothingAndFirstInsertionAllocatesSixteen) {
  StringMap<int> M;
  // None of these queries may create the table, and each must cope with its absence.
  EXPECT_TRUE(M.find("x") == M.end());
  EXPECT_EQ(0u, M.count("x"));
  EXPECT_FALSE(M.erase("x"));
  EXPECT_EQ(0u, M.getNumBuckets());
  EXPECT_TRUE(M.begin() == M.end());
  M["x"];
  EXPECT_EQ(16u, M.getNumBuckets());
  EXPECT_EQ(0, M.lookup("x"));

  // An empty map whose array exists iterates nothing and stops at the
  // end marker.
  M.erase("x");
  EXPECT_TRUE(M.begin() == M.end());
  // Here the buckets have never been used, while the map above holds what the erased key left
  // behind. Iteration has to skip both kinds.
  StringMap<int> Reserved(5);
  EXPECT_TRUE(Reserved.begin() == Reserved.end());
}

TEST(StringMapTest, GrowsOnlyBeyondThreeQuarters) {
  StringMap<unsigned> M;
  struct Row {
    unsigned Entries, Buckets;
  };
  // 12 of 16 buckets is exactly three quarters and still fits; the 13th entry doubles the table.
  // In the same way 24 fit in 32 and the 25th leads to 64.
  const Row Rows[] = {{1, 16}, {12, 16}, {13, 32}, {24, 32}, {25, 64}};
  unsigned N = 0;
  for (const Row &R : Rows) {
    // N carries on from row to row, so a single map grows through all the sizes.
    for (; N < R.Entries; ++N)
      M[std::to_string(N)] = N;
    EXPECT_EQ(R.Buckets, M.getNumBuckets()) << R.Entries << " entries";
  }
  for (unsigned I = 0; I != N; ++I)
    EXPECT_EQ(I, M.lookup(std::to_string(I)));
}

// The iteration order is the bucket order, fixed by the hash, the probe
// sequence and the growth history.
TEST(StringMapTest, IterationOrderFollowsBuckets) {
  const char *Words[] = {"alpha", "beta",    "gamma", "delta",  "epsilon",
                         "zeta",  "eta",     "theta", "iota",   "kappa",
                         "lambda", "mu",     "nu",    "xi",     "omicron",
                         "pi",    "rho",     "sigma", "tau",    "upsilon"};
  StringMap<int> M;
  // Twelve entries are the most a table of 16 takes, so this order is the one before any growth.
  for (int I = 0; I != 12; ++I)
    M[Words[I]] = I;
  EXPECT_EQ((std::vector<std::string>{"kappa", "lambda", "mu", "gamma",
                                      "zeta", "alpha", "theta", "delta",
                                      "epsilon", "beta", "eta", "iota"}),
            keys(M));
  // The 13th word moves everything to 32 buckets, where the homes use one more hash bit and the
  // order changes.
  for (int I = 12; I != 20; ++I)
    M[Words[I]] = I;
  EXPECT_EQ(32u, M.getNumBuckets());
  EXPECT_EQ((std::vector<std::string>{
                "lambda", "mu", "gamma", "nu", "alpha", "xi", "rho",
                "delta", "tau", "kappa", "iota", "upsilon", "sigma", "zeta",
                "theta", "omicron", "pi", "epsilon", "eta", "beta"}),
            keys(M));
  M.erase("beta");
  M.erase("pi");
  M.erase("tau");
  // "pi" comes back to its old place and "new" lands where "tau" was. Two of the three tombstones
  // are used up, and the one left by "beta" remains.
  M["pi"];
  M["new"];
  EXPECT_EQ(1u, M.getNumTombstones());
  EXPECT_EQ((std::vector<std::string>{
                "lambda", "mu", "gamma", "nu", "alpha", "xi", "rho",
                "delta", "new", "kappa", "iota", "upsilon", "sigma", "zeta",
                "theta", "omicron", "pi", "epsilon", "eta"}),
            keys(M));
}

TEST(StringMapTest, TombstonesTriggerARebuildAtTheSameSize) {
  // Twelve keys with distinct home buckets in a table of 16; k39 and k49
  // have homes among the four left empty.
  const char *Keys[] = {"k5", "k6", "k7",  "k8", "k9", "k19",
                        "k29", "k0", "k1", "k2", "k3", "k4"};
  StringMap<int> M;
  for (const char *K : Keys)
    M[K] = 1;
  ASSERT_EQ(16u, M.getNumBuckets());
  // Leaves "k3" and "k4" as the live entries. Erasing turns a bucket into a tombstone, not into an
  // empty one, so the four buckets empty so far are still the only ones.
  for (int I = 0; I != 10; ++I)
    M.erase(Keys[I]);
  EXPECT_EQ(2u, M.size());
  EXPECT_EQ(10u, M.getNumTombstones());
  // 33 leaves remainder 1 modulo 16, so a key's home here is its byte sum modulo 16. For "k39"
  // that is 107 + 51 + 57 = 215, home 7, and "k49" gets home 8. Both are empty buckets, so no
  // tombstone is reused.
  M["k39"]; // 3 live + 10 tombstones leave 3 empty buckets
  EXPECT_EQ(10u, M.getNumTombstones());
  M["k49"]; // 2 empty buckets left: rebuild
  EXPECT_EQ(0u, M.getNumTombstones());
  EXPECT_EQ(16u, M.getNumBuckets());
  // The rebuild puts the keys at their homes 7, 8, 14 and 15.
  EXPECT_EQ((std::vector<std::string>{"k39", "k49", "k3", "k4"}), keys(M));
}

TEST(StringMapTest, ReinsertionReusesTheFirstTombstoneOnThePath) {
  // "lambda", "xi" and "sigma" share home bucket 1 (probes 1, 2, 4, 7);
  // the home of "mu" is 2.
  StringMap<int> M;
  M["lambda"] = 1;
  M["xi"] = 2;   // 1 is taken: goes to 2
  M["mu"] = 3;   // 2 is taken: 3
  M["sigma"] = 4; // home 1: probes 1, 2, 4
  EXPECT_EQ((std::vector<std::string>{"lambda", "xi", "mu", "sigma"}),
            keys(M));
  M.erase("sigma");
  M["sigma"] = 5; // its own old bucket again
  EXPECT_EQ(0u, M.getNumTombstones());
  EXPECT_EQ((std::vector<std::string>{"lambda", "xi", "mu", "sigma"}),
            keys(M));
  // Buckets 2 and 4 are now tombstones. The next insertion passes "lambda" at 1 and settles at 2,
  // so the tombstone at 4 is the one still counted.
  M.erase("xi");
  M.erase("sigma");
  EXPECT_EQ(2u, M.getNumTombstones());
  M["sigma"] = 6; // the tombstone at 2 comes first on its path
  EXPECT_EQ(1u, M.getNumTombstones());
  EXPECT_EQ((std::vector<std::string>{"lambda", "sigma", "mu"}), keys(M));
  EXPECT_EQ(6, M.lookup("sigma"));
}

TEST(StringMapTest, InsertOfAPresentKeyChangesNothing) {
  StringMap<std::string> M;
  EXPECT_TRUE(M.insert({"k", "first"}).second);
  auto R = M.insert({"k", "second"});
  // The flag tells whether an entry was added. On false the iterator points to the entry already
  // there, with its old value.
  EXPECT_FALSE(R.second);
  EXPECT_EQ("first", R.first->second);
  EXPECT_FALSE(M.try_emplace("k", "third").second);
  EXPECT_EQ(1u, M.size());
  EXPECT_EQ(0u, M.getNumTombstones());
  EXPECT_EQ("first", M["k"]);
  M.insert_or_assign("k", std::string("fourth"));
  EXPECT_EQ("fourth", M.lookup("k"));
}

TEST(StringMapTest, KeysWithNulBytes) {
  StringMap<int> M;
  // The explicit length keeps the bytes after the NUL; built from the bare literal, both keys
  // would shrink to "a".
  std::string A("a\0b", 3), B("a\0c", 3);
  M[A] = 1;
  M[B] = 2;
  M["a"] = 3;
  EXPECT_EQ(3u, M.size());
  EXPECT_EQ(1, M.lookup(A));
  EXPECT_EQ(2, M.lookup(B));
  EXPECT_EQ(3, M.lookup("a"));
  auto It = M.find(A);
  ASSERT_TRUE(It != M.end());
  EXPECT_EQ(3u, It->getKeyLength());
  // Compares four bytes for a key of three, so the terminator behind the key is covered too.
  EXPECT_EQ(0, std::memcmp(It->getKeyData(), "a\0b\0", 4)); // NUL after
  auto E = M.find("a");
  EXPECT_EQ('\0', E->getKeyData()[1]);
}

TEST(StringMapTest, EntryLayout) {
  // Key length, then the value, then the key bytes.
  EXPECT_EQ(16u, sizeof(StringMapEntry<int>));
  // An empty value takes no room: just the 8-byte key length is left. With int, 8 + 4 bytes are
  // padded to 16 for alignment.
  EXPECT_EQ(8u, sizeof(StringMapEntry<StringMapEmptyValue>));
  StringMap<int> M;
  M["xyz"] = 7;
  const StringMapEntry<int> &E = *M.find("xyz");
  const char *Base = reinterpret_cast<const char *>(&E);
  EXPECT_EQ(Base + 16, E.getKeyData());
  EXPECT_EQ(Base + 8, reinterpret_cast<const char *>(&E.second));
}

TEST(StringMapTest, AgainstStdMap) {
  // The fixed seed makes a failure repeatable. With 500 possible keys over 20000 steps, keys come
  // back often, so overwriting, erasing and reinserting all get exercised.
  std::mt19937 Rng(99);
  StringMap<unsigned> M;
  std::map<std::string, unsigned> Oracle;
  for (unsigned Step = 0; Step != 20000; ++Step) {
    std::string K = "key" + std::to_string(Rng() % 500);
    switch (Rng() % 3) {
    case 0:
      M[K] = Step;
      Oracle[K] = Step;
      break;
    case 1:
      ASSERT_EQ(Oracle.erase(K) == 1, M.erase(K)) << K;
      break;
    default:
      ASSERT_EQ(Oracle.count(K), M.count(K)) << K;
    }
    ASSERT_EQ(Oracle.size(), M.size()) << Step;
    // Live entries and tombstones occupy separate buckets, so together they can never exceed the
    // table.
    ASSERT_LE(M.size() + M.getNumTombstones(), M.getNumBuckets());
  }
  std::map<std::string, unsigned> Walked;
  for (const auto &E : M)
    Walked[E.getKey().str()] = E.second;
  EXPECT_EQ(Oracle, Walked);
}

// Counts its living instances. Constructors add one, the move constructor included, since a
// moved-from object still has to be destroyed; assignment leaves the count alone.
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

TEST(StringMapTest, CopyMoveAndDestruction) {
  // The counter is static and shared with the arena test, so each starts it afresh.
  Counted::Live = 0;
  {
    StringMap<Counted> M;
    for (int I = 0; I != 30; ++I)
      M.try_emplace("n" + std::to_string(I), I);
    M.erase("n3");
    EXPECT_EQ(29, Counted::Live);
    StringMap<Counted> Copy(M);
    // 30 insertions less one erasure give 29 values, and a copy holds 29 more.
    EXPECT_EQ(58, Counted::Live);
    EXPECT_EQ(keys(M), keys(Copy)); // the same bucket layout
    EXPECT_EQ(M.getNumTombstones(), Copy.getNumTombstones());
    StringMap<Counted> Moved(std::move(Copy));
    EXPECT_TRUE(Copy.empty());
    // A moved-from map is back to having no table, and the assignment further down shows that it
    // can be filled again.
    EXPECT_EQ(0u, Copy.getNumBuckets());
    EXPECT_EQ(29u, Moved.size());
    Moved.clear();
    EXPECT_EQ(29, Counted::Live);
    Copy = M;
    EXPECT_EQ(58, Counted::Live);
    EXPECT_EQ(7, Copy.lookup("n7").V);
  }
  EXPECT_EQ(0, Counted::Live);
}

TEST(StringMapTest, BumpAllocatedEntries) {
  Counted::Live = 0;
  {
    StringMap<Counted, BumpPtrAllocator> M(64);
    EXPECT_EQ(128u, M.getNumBuckets());
    for (int I = 0; I != 100; ++I)
      M.try_emplace("file" + std::to_string(I), I);
    EXPECT_EQ(42, M.lookup("file42").V);
    M.erase("file42");
    // Erasing must run the value's destructor even though a bump arena does not hand back single
    // blocks.
    EXPECT_EQ(100 - 1, Counted::Live);
    // Key lengths differ, so block sizes do too; each entry still has to start on an 8-byte
    // boundary for its length field.
    EXPECT_EQ(0u,
              reinterpret_cast<uintptr_t>(&*M.find("file7")) % 8);
    // The arena moves with the map; the entries stay in it.
    StringMap<Counted, BumpPtrAllocator> Moved(std::move(M));
    EXPECT_EQ(7, Moved.lookup("file7").V);
    EXPECT_EQ(100 - 1, Counted::Live);
  }
  EXPECT_EQ(0, Counted::Live);
}

TEST(StringSetTest, ListConstructionAndQueries) {
  StringSet<> S = {"b", "a", "b", "c", "a"};
  EXPECT_EQ(3u, S.size());
  EXPECT_TRUE(S.contains("a"));
  EXPECT_FALSE(S.contains("d"));
  EXPECT_FALSE(S.insert("c").second);
  EXPECT_TRUE(S.insert("d").second);
  EXPECT_EQ(1u, S.count("d"));
  // Single letters hash to their byte: bucket order is alphabetical here.
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), keys(S));
}

} // namespace

namespace {

TEST(StringMapTest, SharedArenaByReference) {
  // Name caches share their owner's arena: the map holds a reference.
  BumpPtrAllocator Arena;
  {
    // The arena is declared outside this block because the maps only refer to it and it must
    // outlive them.
    StringMap<int, BumpPtrAllocator &> M(64, Arena);
    EXPECT_EQ(128u, M.getNumBuckets());
    M["dir/a.h"] = 1;
    M["dir/b.h"] = 2;
    EXPECT_EQ(2, M.lookup("dir/b.h"));
    EXPECT_EQ(&Arena, &M.getAllocator());
    StringMap<int, BumpPtrAllocator &> Moved(std::move(M));
    EXPECT_EQ(&Arena, &Moved.getAllocator());
    EXPECT_EQ(1, Moved.lookup("dir/a.h"));
    StringMap<int, BumpPtrAllocator &> Other(Arena);
    Other["x"] = 3;
    // Replaces the entry "x" that Other held, which leaves the two moved ones.
    Other = std::move(Moved);
    EXPECT_EQ(2u, Other.size());
    EXPECT_EQ(&Arena, &Other.getAllocator());
  }
  EXPECT_GT(Arena.getBytesAllocated(), 0u);
}

} // namespace

namespace {

TEST(StringMapTest, EntriesStayPutWhenTheTableGrows) {
  // The table holds pointers to entry blocks, so growth and rebuilds move
  // no entry: keys and values keep their addresses.
  StringMap<int> M;
  int &First = M["first"];
  First = 1;
  const char *Key = M.find("first")->getKeyData();
  for (int I = 0; I != 200; ++I)
    M["k" + std::to_string(I)] = I;
  // 201 entries are more than three quarters of 256, which is 192, so the table has reached 512.
  EXPECT_EQ(512u, M.getNumBuckets());
  EXPECT_EQ(&First, &M["first"]);
  EXPECT_EQ(Key, M.find("first")->getKeyData());
  // Writing through the reference taken before the growth must change what a lookup sees.
  First = 5;
  EXPECT_EQ(5, M.lookup("first"));
}

} // namespace
