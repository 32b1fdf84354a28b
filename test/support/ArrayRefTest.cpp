//===- ArrayRefTest.cpp - The read-only array view ------------------------===//

#include "support/ArrayRef.h"
#include "support/SmallVector.h"

#include "gtest/gtest.h"

#include <vector>

using namespace oxil;

namespace {

// Takes the view by value, so the calls below exercise the implicit conversion from each kind of
// argument.
int sum(ArrayRef<int> Values) {
  int Total = 0;
  for (int V : Values)
    Total += V;
  return Total;
}

TEST(ArrayRefTest, ViewsOfOwners) {
  SmallVector<int, 4> Small = {1, 2, 3};
  std::vector<int> Vector = {4, 5};
  int Array[] = {6, 7, 8, 9};
  int One = 10;
  EXPECT_EQ(6, sum(Small));
  EXPECT_EQ(9, sum(Vector));
  EXPECT_EQ(30, sum(Array));
  EXPECT_EQ(10, sum(One));
  // The list's backing array lives until the end of the full expression, long enough for the call
  // but not for a view kept afterwards.
  EXPECT_EQ(3, sum({1, 2}));
  EXPECT_EQ(0, sum({}));
  EXPECT_EQ(0, sum(ArrayRef<int>()));
  // A view sees the owner's elements, not a copy.
  ArrayRef<int> View = Small;
  Small[1] = 20;
  EXPECT_EQ(20, View[1]);
  EXPECT_EQ(Small.data(), View.data());
}

TEST(ArrayRefTest, Slices) {
  int Array[] = {1, 2, 3, 4, 5};
  ArrayRef<int> View = Array;
  EXPECT_EQ(5u, View.size());
  EXPECT_EQ(1, View.front());
  EXPECT_EQ(5, View.back());
  // The arguments are offset and length, so this covers elements 2 and 3.
  EXPECT_EQ(ArrayRef<int>(Array + 1, 2), View.slice(1, 2));
  EXPECT_EQ(ArrayRef<int>(Array + 2, 3), View.drop_front(2));
  EXPECT_EQ(ArrayRef<int>(Array, 4), View.drop_back());
  EXPECT_TRUE(View.slice(5, 0).empty());
  EXPECT_NE(View, View.drop_back());
  std::vector<int> Copy = View.vec();
  EXPECT_EQ(5u, Copy.size());
  // Copy has its own storage, so equality has to compare elements, not addresses.
  EXPECT_EQ(ArrayRef<int>(Copy), View);
}

} // namespace
