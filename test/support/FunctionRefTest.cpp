#include "support/FunctionRef.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace oxil;

namespace {

bool isUpperByte(unsigned char C) { return C >= 'A' && C <= 'Z'; }

int countIf(const char *S, function_ref<bool(char)> Pred) {
  int N = 0;
  for (; *S; ++S)
    N += Pred(*S);
  return N;
}

TEST(FunctionRefTest, PlainFunctionOnUnsignedBytes) {
  // A predicate on unsigned bytes behind a signature on characters: the
  // character is converted before the call, so bytes above 127 arrive as
  // their unsigned value.
  unsigned char Seen = 0;
  auto Record = [&](unsigned char C) {
    Seen = C;
    return isUpperByte(C);
  };
  EXPECT_EQ(2, countIf("aBcD", isUpperByte));
  EXPECT_EQ(0, countIf("\xe9", Record));
  EXPECT_EQ(0xe9, Seen);
}

TEST(FunctionRefTest, CallsTheReferencedObject) {
  int Calls = 0;
  auto L = [&](int X) {
    ++Calls;
    return X * 2;
  };
  function_ref<int(int)> F = L;
  EXPECT_EQ(8, F(4));
  EXPECT_EQ(1, Calls);
  function_ref<int(int)> G = F; // copies the reference, not a wrapper
  EXPECT_EQ(6, G(3));
  EXPECT_EQ(2, Calls);
  EXPECT_TRUE(bool(G));
  EXPECT_FALSE(bool(function_ref<int(int)>()));
  EXPECT_EQ(2 * sizeof(void *), sizeof(F));
}

} // namespace
