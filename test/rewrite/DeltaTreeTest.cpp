/*
 * Checks DeltaTree, which adds signed changes at indexes and answers with the sum of those below a
 * queried index. Fixed cases pin the boundary and the growth past one node; a random run compares
 * the tree with a std::map that is summed afresh for each query.
 */
#include "rewrite/DeltaTree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace quorl;

namespace {

// The strict comparison leaves out the queried index: a change of 5 at 11 counts for 12, not for
// 11.
int naiveDeltaAt(const std::map<unsigned, int> &Model, unsigned Index) {
  int Sum = 0;
  for (const auto &E : Model)
    if (E.first < Index)
      Sum += E.second;
  return Sum;
}

TEST(DeltaTreeTest, DeltaAtExcludesItsOwnIndex) {
  DeltaTree T;
  EXPECT_EQ(0, T.getDeltaAt(0));
  T.AddDelta(11, 5);
  EXPECT_EQ(0, T.getDeltaAt(11));
  EXPECT_EQ(5, T.getDeltaAt(12));
  T.AddDelta(11, -2); // adds to the existing value
  EXPECT_EQ(3, T.getDeltaAt(12));
  T.AddDelta(3, 1);
  EXPECT_EQ(1, T.getDeltaAt(4));
  EXPECT_EQ(4, T.getDeltaAt(100));
}

TEST(DeltaTreeTest, RootSplitKeepsSums) {
  DeltaTree T;
  std::map<unsigned, int> Model;
  // Keys are the odd numbers 1 to 29, so queries fall both on keys and between them.
  for (unsigned I = 0; I != 15; ++I) {
    T.AddDelta(I * 2 + 1, int(I) + 1);
    Model[I * 2 + 1] = int(I) + 1;
  }
  for (unsigned Q = 0; Q != 40; ++Q)
    ASSERT_EQ(naiveDeltaAt(Model, Q), T.getDeltaAt(Q)) << Q;
  T.AddDelta(100, 7); // the 16th value splits the root
  Model[100] = 7;
  for (unsigned Q = 0; Q != 110; ++Q)
    ASSERT_EQ(naiveDeltaAt(Model, Q), T.getDeltaAt(Q)) << Q;
}

TEST(DeltaTreeTest, RandomAgainstNaiveModel) {
  for (unsigned Seed = 1; Seed <= 20; ++Seed) {
    std::mt19937 Rng(Seed);
    DeltaTree T;
    std::map<unsigned, int> Model;
    // The small range makes indexes repeat, the large one makes more distinct values.
    unsigned Range = Seed % 2 ? 200 : 5000;
    for (int Step = 0; Step != 1500; ++Step) {
      unsigned Index = Rng() % Range;
      int Delta = int(Rng() % 21) - 10;
      T.AddDelta(Index, Delta);
      Model[Index] += Delta;
      if (Step % 50 == 0) {
        for (int Q = 0; Q != 30; ++Q) {
          unsigned At = Rng() % (Range + 2);
          ASSERT_EQ(naiveDeltaAt(Model, At), T.getDeltaAt(At))
              << "seed " << Seed << " step " << Step << " index " << At;
        }
      }
    }
  }
}

TEST(DeltaTreeTest, CopyIsEmpty) {
  DeltaTree T;
  DeltaTree C(T);
  // A change made in the copy must not show in its source.
  C.AddDelta(1, 1);
  EXPECT_EQ(0, T.getDeltaAt(5));
  EXPECT_EQ(1, C.getDeltaAt(5));
}

} // namespace
