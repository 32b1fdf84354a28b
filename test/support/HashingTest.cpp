/*
 * Pins the byte-range hash and its helpers to fixed 64-bit results. Byte vectors go through one
 * wrapper into the range hash, and tables of expected values for chosen lengths turn a change in
 * the seed or the formulas into a mismatch. The other tests compare word input with its bytes,
 * check the load, rotate and mix helpers directly, and look for collisions between lengths. The
 * expected values are constants, so the results must not vary between runs.
 */
#include "support/Hashing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace oxil;
using namespace oxil::hashing::detail;

namespace {

// For lengths up to 256 each shorter result is a prefix of each longer one, which the
// distinct-length test needs.
std::vector<uint8_t> iota(size_t N) {
  std::vector<uint8_t> V(N);
  for (size_t I = 0; I != N; ++I)
    V[I] = uint8_t(I);
  return V;
}

uint64_t hashOf(const std::vector<uint8_t> &V) {
  return hash_combine_range_impl(V.data(), V.data() + V.size());
}

TEST(HashingTest, SeedIsFixed) {
  EXPECT_EQ(0xff51afd7ed558ccdULL, get_execution_seed());
  EXPECT_EQ(get_execution_seed(), get_execution_seed());
}

TEST(HashingTest, KnownValues) {
  struct Row {
    std::vector<uint8_t> Bytes;
    uint64_t Hash;
  };
  const Row Rows[] = {
      {{}, 0x65b0c5ecc2c5cc82ULL},
      {{'a', 'b', 'c'}, 0xe38e60bf19c71a3fULL},
      {iota(8), 0x6da171830ec1306aULL},
      {iota(64), 0xf9962c84a34f5e13ULL},
      {iota(65), 0x4c33e42899fa233ULL},
      {iota(128), 0x5a907b65c3a57c0dULL},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Hash, hashOf(R.Bytes)) << "length " << R.Bytes.size();
}

// Every length class, checked against values computed by a separate model
// of the same formulas (arbitrary-precision arithmetic masked to 64 bits).
TEST(HashingTest, EveryLengthClass) {
  struct Row {
    size_t Length;
    uint64_t Hash;
  };
  const Row Rows[] = {
      {1, 0x113adcc5904d74eULL},   {2, 0x63f5548ee990fbb6ULL},
      {4, 0x8468b74e72f06c7cULL},  {5, 0xa392145f26afc4b9ULL},
      {9, 0xb92b624855e8e70aULL},  {12, 0xd6af4de306b00d5fULL},
      {16, 0x5f9445eaa076f3b1ULL}, {17, 0xbc6ee4a09e903e9aULL},
      {24, 0x104cee25e13755ceULL}, {32, 0xc53a2cd343092e65ULL},
      {33, 0xc4245869e00d5b93ULL}, {48, 0x9cf5131f07b52e32ULL},
      {100, 0x1b2b74ec60e8132aULL}, {129, 0xb313ed443b6d809fULL},
      {200, 0x9bf5793ac706d405ULL},
  };
  for (const Row &R : Rows) {
    std::vector<uint8_t> Bytes(R.Length);
    // Starts 3, 10, 17 and wraps at index 37, where 262 becomes 6. As 7 is odd, the pattern
    // repeats only after 256 bytes.
    for (size_t I = 0; I != R.Length; ++I)
      Bytes[I] = uint8_t(I * 7 + 3);
    EXPECT_EQ(R.Hash, hashOf(Bytes)) << "length " << R.Length;
  }
  // High bits in the first word: the 4-to-8-byte formula shifts in 64 bits.
  EXPECT_EQ(0x261806b80dfa470bULL, hashOf({0xff, 0xff, 0xff, 0xff, 0xff}));
}

TEST(HashingTest, EmptyRangeIsK2XorSeed) {
  EXPECT_EQ(k2 ^ get_execution_seed(),
            hash_short(nullptr, 0, get_execution_seed()));
}

TEST(HashingTest, WordsHashLikeTheirBytes) {
  // Every length class, including the long-input state with a partial block.
  const size_t WordCounts[] = {0, 1, 2, 3, 4, 5, 8, 9, 16, 17, 31, 33, 100};
  for (size_t N : WordCounts) {
    std::vector<uint32_t> Words(N);
    for (size_t I = 0; I != N; ++I)
      Words[I] = uint32_t(0x9e3779b9u * (I + 1));
    std::vector<uint8_t> Bytes(N * 4);
    // Lays out each word lowest byte first: 0x9e3779b9 becomes b9 79 37 9e.
    for (size_t I = 0; I != N; ++I)
      for (unsigned B = 0; B != 4; ++B)
        Bytes[I * 4 + B] = uint8_t(Words[I] >> (8 * B));
    EXPECT_EQ(hashOf(Bytes),
              uint64_t(hash_combine_range(Words.data(), Words.data() + N)))
        << N << " words";
  }
}

TEST(HashingTest, FetchIsLittleEndianAtAnyAlignment) {
  const char Buf[] = "\x01\x02\x03\x04\x05\x06\x07\x08\x09";
  EXPECT_EQ(0x0807060504030201ULL, fetch64(Buf));
  // Reads bytes 1 to 8, the last one before the terminator, so the unaligned load stays inside the
  // array.
  EXPECT_EQ(0x0908070605040302ULL, fetch64(Buf + 1));
  EXPECT_EQ(0x04030201u, fetch32(Buf));
  EXPECT_EQ(0x05040302u, fetch32(Buf + 1));
}

TEST(HashingTest, RotateAndMixers) {
  EXPECT_EQ(0x1234ULL, rotate(0x1234, 0));
  // Rotation is to the right, so bit 0 comes back as bit 63.
  EXPECT_EQ(0x8000000000000000ULL, rotate(1, 1));
  EXPECT_EQ(0x0000000000000001ULL, rotate(0x100, 8));
  // Bit 63 shifted right by 47 lands on bit 16 and is XORed into the input, which keeps its own
  // top bit.
  EXPECT_EQ(0x8000000000010000ULL, shift_mix(0x8000000000000000ULL));
}

TEST(HashingTest, EveryLengthUpTo200IsDistinct) {
  // A shared prefix must not make inputs of different lengths collide: the
  // length enters every formula.
  std::vector<uint64_t> Seen;
  for (size_t N = 0; N <= 200; ++N) {
    uint64_t H = hashOf(iota(N));
    for (uint64_t S : Seen)
      ASSERT_NE(S, H) << "length " << N;
    Seen.push_back(H);
  }
}

} // namespace
