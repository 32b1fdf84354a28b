/*
 * Checks a map that iterates in insertion order while still finding entries by key. The tests
 * compare the whole sequence after inserts, erases and pops, then look keys up again, since a
 * stale stored position would return the wrong entry.
 */
#include "support/MapVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace oxil;

namespace {

// Copies the entries in iteration order, so a single comparison covers keys, values and positions.
template <typename MV> std::vector<std::pair<unsigned, std::string>> pairs(const MV &M) {
  return std::vector<std::pair<unsigned, std::string>>(M.begin(), M.end());
}

TEST(MapVectorTest, IterationFollowsInsertionOrder) {
  MapVector<unsigned, std::string> M;
  const unsigned Keys[] = {50, 3, 900, 7, 64};
  for (unsigned K : Keys)
    EXPECT_TRUE(M.insert({K, std::to_string(K)}).second);
  // A key already present keeps its first value and position.
  auto R = M.insert({3, "again"});
  EXPECT_FALSE(R.second);
  EXPECT_EQ("3", R.first->second);
  EXPECT_EQ(M.begin() + 1, R.first);
  using P = std::pair<unsigned, std::string>;
  EXPECT_EQ((std::vector<P>{{50, "50"}, {3, "3"}, {900, "900"}, {7, "7"},
                            {64, "64"}}),
            pairs(M));
  EXPECT_EQ("900", M.lookup(900));
  EXPECT_EQ("", M.lookup(1));
  EXPECT_EQ(M.end(), M.find(1));
  EXPECT_EQ(1u, M.count(7));
  // Key 1 is absent, so the subscript appends an entry with an empty string and then assigns to
  // it, which puts it at the back.
  M[1] = "one";
  EXPECT_EQ(P(1, "one"), M.back());
}

TEST(MapVectorTest, EraseRenumbersLaterPositions) {
  MapVector<unsigned, std::string> M;
  for (unsigned K = 10; K != 15; ++K)
    M.insert({K, std::to_string(K)});
  EXPECT_EQ(1u, M.erase(11u));
  EXPECT_EQ(0u, M.erase(11u));
  // Erasing 11 moves 12, 13 and 14 down one place, so these lookups succeed only if the positions
  // kept for them moved too.
  EXPECT_EQ("13", M.find(13)->second);
  EXPECT_EQ("14", M.lookup(14));
  M.pop_back();
  EXPECT_EQ(0u, M.count(14));
  using P = std::pair<unsigned, std::string>;
  EXPECT_EQ((std::vector<P>{{10, "10"}, {12, "12"}, {13, "13"}}), pairs(M));
  // An erased key counts as new and goes to the end, not to its old place between 10 and 12.
  M.insert({11, "back"});
  EXPECT_EQ(P(11, "back"), M.back());
  auto V = M.takeVector();
  EXPECT_EQ(4u, V.size());
  EXPECT_TRUE(M.empty());
}

TEST(MapVectorTest, SmallFormStaysInline) {
  SmallMapVector<unsigned, std::string, 8> M;
  for (unsigned K : {5u, 1u, 4u})
    M.insert({K, "v"});
  EXPECT_EQ(3u, M.size());
  EXPECT_EQ(5u, M.front().first);
  EXPECT_EQ(4u, M.back().first);
}

} // namespace
