/*
 * Checks that NextPowerOf2 gives the power strictly above its input, so 4 yields 8, and 0 when no
 * higher 64-bit power exists.
 */
#include "support/MathExtras.h"

#include <gtest/gtest.h>

namespace {

TEST(MathExtrasTest, NextPowerOf2) {
  struct Row {
    uint64_t In, Out;
  };
  const Row Rows[] = {{0, 1},   {1, 2},    {4, 8},   {5, 8},
                      {63, 64}, {64, 128}, {4095, 4096},
                      {uint64_t(1) << 62, uint64_t(1) << 63},
                      {~uint64_t(0) >> 1, uint64_t(1) << 63},
                      {~uint64_t(0), 0}};
  for (const Row &R : Rows)
    EXPECT_EQ(R.Out, oxil::NextPowerOf2(R.In)) << "input " << R.In;
}

} // namespace
