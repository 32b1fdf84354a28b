/*
 * Tests BitVector through its bit interface and through the 64-bit words behind it, so that wrong
 * packing or leftover bits past the size show up.
 */
#include "support/BitVector.h"

#include <gtest/gtest.h>

using namespace oxil;

namespace {

TEST(BitVectorTest, BitLayoutInWords) {
  BitVector V(130);
  V.set(0).set(63).set(64).set(129);
  ASSERT_EQ(3u, V.getData().size());
  EXPECT_EQ((uint64_t(1) << 63) | 1, V.getData()[0]);
  EXPECT_EQ(1u, V.getData()[1]); // bit 64 is bit 0 of the second word
  // Bit 129 is 2 * 64 + 1, hence bit 1 of the third word.
  EXPECT_EQ(2u, V.getData()[2]);
  const BitVector &C = V;
  const unsigned Set[] = {0, 63, 64, 129};
  for (unsigned I = 0; I != 130; ++I) {
    bool Expected = false;
    for (unsigned S : Set)
      Expected |= S == I;
    EXPECT_EQ(Expected, C[I]) << "bit " << I;
  }
  EXPECT_EQ(4u, V.count());
}

TEST(BitVectorTest, FillResizeAndCount) {
  BitVector V(70, true);
  EXPECT_EQ(70u, V.count());
  EXPECT_TRUE(V.all());
  // 70 bits leave 6 in the second word, and 0x3f is six ones.
  EXPECT_EQ(0x3fu, V.getData()[1]); // no stray bits past the size
  V.resize(140, false);
  EXPECT_EQ(70u, V.count());
  EXPECT_FALSE(V[100]);
  V.resize(10);
  EXPECT_EQ(10u, V.count());
  // Bits 10 to 79 must all become ones, including those in the word that was already partly used.
  V.resize(80, true);
  EXPECT_EQ(80u, V.count());
  V.reset(3);
  EXPECT_FALSE(V[3]);
  EXPECT_EQ(0, V.find_first());
  V.reset();
  EXPECT_TRUE(V.none());
  EXPECT_EQ(-1, V.find_first());
  V[77] = true;
  EXPECT_EQ(77, V.find_first());
  V.flip(77);
  EXPECT_TRUE(V.none());
}

TEST(BitVectorTest, PushBackAndEquality) {
  BitVector V, W;
  const bool Bits[] = {true, false, true, true};
  for (bool B : Bits)
    V.push_back(B);
  W.resize(4);
  W[0] = true;
  // Copies the bit's value from one element reference to another.
  W[2] = W[0];
  W[3] = true;
  EXPECT_EQ(V, W);
  W.reset(3);
  EXPECT_NE(V, W);
  V.clear();
  EXPECT_TRUE(V.empty());
}

} // namespace
