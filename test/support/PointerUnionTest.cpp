/*
 * Checks that a two-type pointer union and a pointer-and-integer pair keep their extra bits in the
 * low address bits that alignment leaves zero. The union tests compare the raw word, read through
 * a small helper, with what the typed accessors return. The pair test changes one half at a time
 * and checks that the other half survives.
 */
#include "support/PointerIntPair.h"
#include "support/PointerUnion.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace oxil;

namespace {

// Alignment to 8 leaves three low address bits zero; the union tag with value 4 and the 3-bit
// integer below both need them.
struct alignas(8) A {
  int X = 1;
};
struct alignas(8) B {
  int Y = 2;
};
using AB = PointerUnion<A *, B *>;

uintptr_t word(AB U) { return reinterpret_cast<uintptr_t>(U.getOpaqueValue()); }

TEST(PointerUnionTest, TagBitIsBitTwo) {
  A a;
  B b;
  AB UA(&a), UB(&b);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&a), word(UA));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&b) | 4, word(UB));
  EXPECT_TRUE(UA.is<A *>());
  EXPECT_FALSE(UA.is<B *>());
  EXPECT_TRUE(UB.is<B *>());
  EXPECT_EQ(&a, UA.get<A *>());
  EXPECT_EQ(&b, UB.get<B *>());
}

TEST(PointerUnionTest, DynCast) {
  A a;
  B b;
  struct Row {
    AB U;
    A *AsA;
    B *AsB;
  };
  const Row Rows[] = {
      {AB(&a), &a, nullptr},
      {AB(&b), nullptr, &b},
      {AB(), nullptr, nullptr},
      {AB(nullptr), nullptr, nullptr},
      {AB(static_cast<B *>(nullptr)), nullptr, nullptr},
  };
  for (const Row &R : Rows) {
    EXPECT_EQ(R.AsA, R.U.dyn_cast<A *>()) << word(R.U);
    EXPECT_EQ(R.AsB, R.U.dyn_cast<B *>()) << word(R.U);
  }
}

TEST(PointerUnionTest, NullnessIgnoresTheTag) {
  // A null B * still carries the tag, so the word is 0 | 4 = 4 and a null test has to ignore that
  // bit.
  AB U(static_cast<B *>(nullptr));
  EXPECT_EQ(4u, word(U));
  EXPECT_TRUE(U.isNull());
  EXPECT_FALSE(bool(U));
  A a;
  U = &a;
  EXPECT_FALSE(U.isNull());
  U = nullptr;
  EXPECT_EQ(0u, word(U));
  EXPECT_TRUE(AB().isNull());
}

TEST(PointerUnionTest, OpaqueValueRoundTripAndEquality) {
  A a;
  B b;
  AB U(&b);
  AB V = AB::getFromOpaqueValue(U.getOpaqueValue());
  EXPECT_EQ(U, V);
  EXPECT_NE(AB(&a), V);
  EXPECT_EQ(&b, V.get<B *>());
}

TEST(PointerIntPairTest, PacksIntoLowBits) {
  A a;
  PointerIntPair<A *, 1, bool> P(&a, true);
  EXPECT_EQ(&a, P.getPointer());
  EXPECT_TRUE(P.getInt());
  P.setInt(false);
  EXPECT_EQ(&a, P.getPointer());
  EXPECT_FALSE(P.getInt());
  EXPECT_EQ(sizeof(void *), sizeof(P));

  PointerIntPair<A *, 3> Q(&a, 5);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&a) | 5,
            reinterpret_cast<uintptr_t>(Q.getOpaqueValue()));
  Q.setPointer(nullptr);
  EXPECT_EQ(nullptr, Q.getPointer());
  EXPECT_EQ(5u, Q.getInt());
  // Both pointers are null here, so only the integers, 5 and 4, make the pairs differ.
  EXPECT_NE(Q, (PointerIntPair<A *, 3>(nullptr, 4)));
  EXPECT_EQ(Q, (PointerIntPair<A *, 3>(nullptr, 5)));
}

} // namespace
