/*
 * Compares the arbitrary-width integers with answers computed independently. Up to 128 bits the
 * oracle is native __int128 arithmetic: makeAPInt carries a native value in, valueOf reads the
 * result back, and hexOf turns both sides into text that a failed expectation can print. Beyond
 * 128 bits the tests use identities such as q * b + r == a, which lean on the operations already
 * compared natively. Tables of fixed rows cover edges that random values seldom hit, and the
 * generators use fixed seeds so a failure can be repeated. The last part checks the wrapper that
 * adds a signedness flag.
 */
#include "support/APInt.h"
#include "support/APSInt.h"
#include "support/SmallString.h"
#include "support/StringExtras.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>

namespace oxil {
// Failures print the value rather than the object's bytes.
void PrintTo(const APInt &A, std::ostream *OS) {
  *OS << A.getBitWidth() << "-bit 0x" << A.toString(16, false);
}
} // namespace oxil

using namespace oxil;

namespace {

using u128 = unsigned __int128;
using s128 = __int128;

//===----------------------------------------------------------------------===//
// The oracle: widths up to 128 computed in native 128-bit integers.
//===----------------------------------------------------------------------===//

u128 maskOf(unsigned W) { return W == 128 ? ~u128(0) : (u128(1) << W) - 1; }

// Moves bit W-1 up to bit 127 and shifts back arithmetically, which copies the sign into the upper
// bits. For W = 8, 0xff becomes -1 and 0x7f stays 127. Bits of V above W are discarded on the way.
// W must be at least 1, as a shift by 128 is undefined.
s128 sextOf(u128 V, unsigned W) {
  unsigned Unused = 128 - W;
  return s128(V << Unused) >> Unused;
}

// The lone top bit, sign-extended, is the minimum: for W = 8, 0x80 becomes -128.
s128 minOf(unsigned W) { return sextOf(u128(1) << (W - 1), W); }
// A value fits when cutting it to W bits and extending it again changes nothing. For W = 8, 127
// comes back as 127, but 128 comes back as -128 and does not fit.
bool fitsSigned(s128 V, unsigned W) { return sextOf(u128(V), W) == V; }

std::string hexOf(u128 V) {
  // The text takes 2 + 32 characters and the terminator, 35 in all. Its fixed length makes two
  // values easy to compare by eye.
  char Buf[40];
  std::snprintf(Buf, sizeof(Buf), "0x%016llx%016llx",
                (unsigned long long)(V >> 64), (unsigned long long)V);
  return Buf;
}

/// The digits of V in Radix, most significant first, upper case.
std::string digitsOf(u128 V, unsigned Radix) {
  // The loop below yields no digits for zero, so zero is answered here.
  if (V == 0)
    return "0";
  std::string S;
  while (V) {
    S.insert(S.begin(), "0123456789ABCDEF"[unsigned(V % Radix)]);
    V /= Radix;
  }
  return S;
}

// Builds the text as sign, then prefix, then digits, so -1 in hexadecimal literal form is "-0x1".
// Zero keeps its prefix, which makes the octal literal zero "00".
std::string oracleString(u128 V, unsigned W, unsigned Radix, bool Signed,
                         bool CLiteral) {
  std::string Prefix;
  if (CLiteral)
    Prefix = Radix == 2 ? "0b" : Radix == 8 ? "0" : Radix == 16 ? "0x" : "";
  if (V == 0)
    return Prefix + "0";
  std::string Sign;
  u128 Mag = V;
  if (Signed && sextOf(V, W) < 0) {
    Sign = "-";
    // For the minimum this is 2^(W-1), one above the signed range.
    Mag = (u128(0) - V) & maskOf(W);
  }
  return Sign + Prefix + digitsOf(Mag, Radix);
}

// Reads words with the lowest first, and at most two of them, so it suits widths up to 128. The
// result is not masked: stray bits left above the width in the top word show up as a mismatch.
u128 valueOf(const APInt &A) {
  const uint64_t *W = A.getRawData();
  u128 V = W[0];
  if (A.getNumWords() > 1)
    V |= u128(W[1]) << 64;
  return V;
}

/// An APInt of width W holding V (already within the width).
APInt makeAPInt(unsigned W, u128 V) {
  APInt A(W, uint64_t(V));
  if (W > 64) {
    // The constructor takes just 64 bits, so the upper half is built as a low value and shifted
    // into place. Every wide operand in these tests therefore depends on <<= and |= working.
    APInt Hi(W, uint64_t(V >> 64));
    Hi <<= 64;
    A |= Hi;
  }
  return A;
}

/// Random values biased towards the edges that break carries and signs.
class ValueSource {
public:
  explicit ValueSource(uint64_t Seed) : Engine(Seed) {}

  uint64_t word() { return Engine(); }

  // Six of the eight outcomes aim at special values and the remaining two, a quarter of the draws,
  // are uniform. The cases may compute outside the width, since the final mask wraps them: for W =
  // 8, all ones less 1 becomes 0xfe, which reads as -2.
  u128 value(unsigned W) {
    u128 V;
    switch (Engine() % 8) {
    case 0:
      V = Engine() % 4; // 0 to 3
      break;
    case 1:
      V = ~u128(0) - Engine() % 4; // -1 to -4
      break;
    case 2:
      V = u128(minOf(W)) + Engine() % 3; // around the signed minimum
      break;
    case 3:
      V = (u128(1) << (W - 1)) - 1 - Engine() % 3; // around the maximum
      break;
    case 4:
      V = Engine() & 0xffffffffULL; // one 32-bit digit
      break;
    case 5:
      // Only a random number of low bits, so active widths vary.
      V = (u128(Engine()) << 64 | Engine()) >> (Engine() % 128);
      break;
    default:
      V = u128(Engine()) << 64 | Engine();
      break;
    }
    return V & maskOf(W);
  }

private:
  std::mt19937_64 Engine;
};

// The widths sit on and next to multiples of 32 and 64, where digit and word handling changes,
// with tiny and odd widths between. 65 and 70 leave only a few bits in use in the second word.
const unsigned Widths[] = {1,  2,  3,  7,  8,  16,  31,  32,  33, 63,
                           64, 65, 70, 95, 96, 100, 127, 128};

//===----------------------------------------------------------------------===//
// Construction, copying, queries
//===----------------------------------------------------------------------===//

TEST(APIntTest, Construction) {
  struct Row {
    unsigned Width;
    uint64_t Value;
    bool Signed;
    // Word1 is compared only when the width needs a second word; rows of 64 bits or fewer carry a
    // 0 that is not looked at.
    uint64_t Word0, Word1;
  };
  // Signed rows must extend into the second word and unsigned ones must not. At 100 bits the
  // second word has 36 bits in use, so -5 gives 2^36 - 1 there and not all ones. Values too big
  // for the width are cut: 0x1ff in 8 bits becomes 0xff.
  const Row Rows[] = {
      {128, ~uint64_t(0), true, ~uint64_t(0), ~uint64_t(0)},
      {128, ~uint64_t(0), false, ~uint64_t(0), 0},
      {65, ~uint64_t(0), true, ~uint64_t(0), 1},
      {100, uint64_t(-5), true, uint64_t(-5), (uint64_t(1) << 36) - 1},
      {100, 5, true, 5, 0},
      {8, 0x1ff, false, 0xff, 0},
      {8, uint64_t(-1), true, 0xff, 0},
      {1, 3, false, 1, 0},
      {64, ~uint64_t(0), false, ~uint64_t(0), 0},
  };
  for (const Row &R : Rows) {
    APInt A(R.Width, R.Value, R.Signed);
    SCOPED_TRACE(testing::Message() << "width " << R.Width << " value "
                                    << R.Value << " signed " << R.Signed);
    EXPECT_EQ(R.Width, A.getBitWidth());
    EXPECT_EQ(R.Word0, A.getRawData()[0]);
    if (A.getNumWords() > 1) {
      EXPECT_EQ(R.Word1, A.getRawData()[1]);
    }
  }
}

TEST(APIntTest, CopyMoveAndAssign) {
  APInt Wide(200, 7, false);
  // 7 shifted by 130 lands in word 2 as 28, with words 0 and 1 zero. The check on word 2 near the
  // end of this test depends on that.
  Wide <<= 130;
  APInt Narrow(16, 0xabcd);

  APInt Copy(Wide);
  EXPECT_EQ(Wide, Copy);
  EXPECT_NE(Wide.getRawData(), Copy.getRawData()) << "a copy owns its words";

  // Assignments across word counts take width and value from the source.
  APInt A(Narrow);
  A = Wide;
  EXPECT_EQ(200u, A.getBitWidth());
  EXPECT_EQ(Wide, A);
  A = Narrow;
  EXPECT_EQ(16u, A.getBitWidth());
  EXPECT_EQ(0xabcdu, A.getZExtValue());
  // Here both sides have several words but different counts, two against four, so the storage has
  // to change size as well.
  APInt B(128, 1);
  B = Wide;
  EXPECT_EQ(Wide, B);

  // Assigning an object to itself through a reference must leave the value alone.
  const APInt &Self = A;
  A = Self;
  EXPECT_EQ(0xabcdu, A.getZExtValue());

  // Moving takes the words and leaves the source empty.
  const uint64_t *Words = Copy.getRawData();
  APInt Moved(std::move(Copy));
  // The pointer was taken before the move, so equality shows that the storage itself was handed
  // over and not copied.
  EXPECT_EQ(Words, Moved.getRawData());
  EXPECT_EQ(0u, Copy.getBitWidth());
  APInt Target(300, 1);
  Target = std::move(Moved);
  EXPECT_EQ(Words, Target.getRawData());
  EXPECT_EQ(0u, Moved.getBitWidth());
  // A moved-from object can be assigned again.
  Moved = Narrow;
  EXPECT_EQ(Narrow, Moved);

  // A 64-bit value keeps the width and clears the higher words.
  Target = uint64_t(0x1234);
  EXPECT_EQ(200u, Target.getBitWidth());
  EXPECT_TRUE(Target == 0x1234u);
  // This word held 28 before the assignment, so zero proves that the old upper words were cleared.
  EXPECT_EQ(0u, Target.getRawData()[2]);
  Narrow = uint64_t(0x12345);
  // A 16-bit target keeps only the low 16 bits of 0x12345.
  EXPECT_EQ(0x2345u, Narrow.getZExtValue());
}

TEST(APIntTest, QueriesAndCounts) {
  struct Row {
    unsigned Width;
    u128 Value;
    unsigned LZ, LO, TZ, TO, Active;
  };
  // Counts stop at the width, not at the word edge: a 70-bit zero has 70 leading zeros, not 128.
  // Active bits are the width less the leading zeros, so bit 64 alone in 70 bits gives 5 and 65.
  // The last row has every bit set but 63, which puts the leading run in one word and the trailing
  // run in the other.
  const Row Rows[] = {
      {8, 0, 8, 0, 8, 0, 0},
      {8, 0xff, 0, 8, 0, 8, 8},
      {8, 0x10, 3, 0, 4, 0, 5},
      {70, 0, 70, 0, 70, 0, 0},
      {70, maskOf(70), 0, 70, 0, 70, 70},
      {70, u128(1) << 69, 0, 1, 69, 0, 70},
      {70, u128(1) << 64, 5, 0, 64, 0, 65},
      {128, maskOf(128) ^ 1, 0, 127, 1, 0, 128},
      {128, 0xffffffffffffffffULL, 64, 0, 0, 64, 64},
      {65, maskOf(65) - (u128(1) << 63), 0, 1, 0, 63, 65},
  };
  for (const Row &R : Rows) {
    APInt A = makeAPInt(R.Width, R.Value);
    SCOPED_TRACE(testing::Message() << "width " << R.Width << " value "
                                    << hexOf(R.Value));
    EXPECT_EQ(R.LZ, A.countLeadingZeros());
    EXPECT_EQ(R.LO, A.countLeadingOnes());
    EXPECT_EQ(R.TZ, A.countTrailingZeros());
    EXPECT_EQ(R.TO, A.countTrailingOnes());
    EXPECT_EQ(R.Active, A.getActiveBits());
    EXPECT_EQ(R.Value == 0, !A);
  }

  APInt Big(128, 0);
  Big.flipAllBits();
  // With 128 one bits the value is above any 64-bit limit, so the limit itself comes back: the
  // largest word by default, 100 when that is passed.
  EXPECT_EQ(~uint64_t(0), Big.getLimitedValue());
  EXPECT_EQ(100u, Big.getLimitedValue(100));
  EXPECT_FALSE(Big == ~uint64_t(0)) << "more than 64 active bits";
  EXPECT_TRUE(Big.ugt(~uint64_t(0)));
  EXPECT_FALSE(Big.ult(5));
  APInt Small(128, 42);
  EXPECT_EQ(42u, Small.getLimitedValue(100));
  EXPECT_TRUE(Small.ult(43));
  EXPECT_FALSE(Small.ult(42));
  EXPECT_TRUE(Small.ugt(41));
}

TEST(APIntTest, HexDigitValue) {
  for (int C = 0; C < 256; ++C) {
    const char *Lower = "0123456789abcdef", *Upper = "0123456789ABCDEF";
    unsigned Expected = ~0U;
    for (unsigned D = 0; D < 16; ++D)
      if (C == Lower[D] || C == Upper[D])
        Expected = D;
    // Where char is signed, codes from 128 up turn negative in the conversion. They must still
    // give ~0U, which rules out indexing a table with the raw char.
    EXPECT_EQ(Expected, hexDigitValue(char(C))) << "character " << C;
  }
}

//===----------------------------------------------------------------------===//
// Differential test against 128-bit integers
//===----------------------------------------------------------------------===//

TEST(APIntTest, MatchesNativeArithmetic) {
  ValueSource Source(0x5eed0123);
  for (unsigned W : Widths) {
    u128 M = maskOf(W);
    for (unsigned Iter = 0; Iter < 1500; ++Iter) {
      u128 AV = Source.value(W), BV = Source.value(W);
      s128 AS = sextOf(AV, W), BS = sextOf(BV, W);
      APInt A = makeAPInt(W, AV), B = makeAPInt(W, BV);
      // An assertion, not an expectation: if the operand was built wrongly, everything compared
      // after it would be meaningless.
      ASSERT_EQ(hexOf(AV), hexOf(valueOf(A))) << "width " << W;
      SCOPED_TRACE(testing::Message() << "width " << W << " a " << hexOf(AV)
                                      << " b " << hexOf(BV));

      // Unsigned native arithmetic wraps at 2^128, and masking then gives the result modulo 2^W.
      // That holds for sums, differences and products, since 2^W divides 2^128.
      EXPECT_EQ(hexOf((AV + BV) & M), hexOf(valueOf(A + B)));
      EXPECT_EQ(hexOf((AV - BV) & M), hexOf(valueOf(A - B)));
      EXPECT_EQ(hexOf((AV * BV) & M), hexOf(valueOf(A * B)));
      EXPECT_EQ(hexOf((u128(0) - AV) & M), hexOf(valueOf(-A)));
      APInt Inc(A);
      ++Inc;
      EXPECT_EQ(hexOf((AV + 1) & M), hexOf(valueOf(Inc)));
      APInt AddWord(A);
      // For widths above 64 this is just the low half of BV, so the addition may have to carry out
      // of word 0 into the upper word.
      uint64_t Word = uint64_t(BV);
      AddWord += Word;
      EXPECT_EQ(hexOf((AV + Word) & M), hexOf(valueOf(AddWord)))
          << "adding the word " << Word;

      APInt And(A), Or(A), Xor(A), Flip(A);
      And &= B;
      Or |= B;
      Xor ^= B;
      Flip.flipAllBits();
      EXPECT_EQ(hexOf(AV & BV), hexOf(valueOf(And)));
      EXPECT_EQ(hexOf(AV | BV), hexOf(valueOf(Or)));
      EXPECT_EQ(hexOf(AV ^ BV), hexOf(valueOf(Xor)));
      EXPECT_EQ(hexOf(~AV & M), hexOf(valueOf(Flip)));

      EXPECT_EQ(AV == BV, A == B);
      EXPECT_EQ(AV < BV, A.ult(B));
      // The inner comparison yields 0 or 1, so the whole expression is -1, 0 or 1 and tests for
      // those exact results.
      EXPECT_EQ(AV < BV ? -1 : AV > BV, A.compare(B));
      EXPECT_EQ(AS < BS ? -1 : AS > BS, A.compareSigned(B));
      EXPECT_EQ(AS < 0, A.isNegative());

      if (BV != 0) {
        EXPECT_EQ(hexOf(AV / BV), hexOf(valueOf(A.udiv(B))));
        EXPECT_EQ(hexOf(AV % BV), hexOf(valueOf(A.urem(B))));
        // The minimum divided by -1 wraps to the minimum (no native form).
        bool MinByMinusOne = AS == minOf(W) && BS == -1;
        // The special case keeps -2^127 / -1 away from the native operator, where it is undefined.
        // At width 1 the minimum is -1 itself, so there -1 / -1 counts as overflow too.
        s128 Q = MinByMinusOne ? AS : AS / BS;
        s128 R = MinByMinusOne ? 0 : AS % BS;
        EXPECT_EQ(hexOf(u128(Q) & M), hexOf(valueOf(A.sdiv(B))));
        EXPECT_EQ(hexOf(u128(R) & M), hexOf(valueOf(A.srem(B))));
        bool Overflow = false;
        APInt SQ = A.sdiv_ov(B, Overflow);
        EXPECT_EQ(MinByMinusOne, Overflow);
        EXPECT_EQ(hexOf(u128(Q) & M), hexOf(valueOf(SQ)));
      }

      // A nonzero BV may still have a zero low word, as 2^64 does, so the test is on the low word,
      // with 3 standing in.
      uint64_t Divisor = uint64_t(BV) ? uint64_t(BV) : 3;
      // The quotient starts one bit wide on purpose: udivrem has to give it the dividend's width,
      // as checked below.
      APInt Quot(1, 0);
      uint64_t Rem = 0;
      APInt::udivrem(A, Divisor, Quot, Rem);
      EXPECT_EQ(hexOf(AV / Divisor), hexOf(valueOf(Quot))) << "by " << Divisor;
      EXPECT_EQ(uint64_t(AV % Divisor), Rem) << "by " << Divisor;
      EXPECT_EQ(W, Quot.getBitWidth());

      // The flag is reused by the three calls without being reset, so each must also write false
      // when nothing overflows.
      bool Overflow = false;
      s128 Sum;
      bool Native = __builtin_add_overflow(AS, BS, &Sum);
      APInt SA = A.sadd_ov(B, Overflow);
      // The builtin reports overflow of 128 bits; narrower widths need the range test as well. At
      // W = 8, 127 + 1 gives 128 natively without overflow, but 128 does not fit and must be
      // reported. If the builtin does overflow, the wrapped sum no longer matters.
      EXPECT_EQ(Native || !fitsSigned(Sum, W), Overflow) << "sadd_ov";
      EXPECT_EQ(hexOf((AV + BV) & M), hexOf(valueOf(SA)));
      s128 Diff;
      Native = __builtin_sub_overflow(AS, BS, &Diff);
      APInt SS = A.ssub_ov(B, Overflow);
      EXPECT_EQ(Native || !fitsSigned(Diff, W), Overflow) << "ssub_ov";
      EXPECT_EQ(hexOf((AV - BV) & M), hexOf(valueOf(SS)));
      s128 Prod;
      Native = __builtin_mul_overflow(AS, BS, &Prod);
      APInt SM = A.smul_ov(B, Overflow);
      EXPECT_EQ(Native || !fitsSigned(Prod, W), Overflow) << "smul_ov";
      EXPECT_EQ(hexOf((AV * BV) & M), hexOf(valueOf(SM)));
    }
  }
}

TEST(APIntTest, ShiftsMatchNativeShifts) {
  ValueSource Source(0x5eed4567);
  for (unsigned W : Widths) {
    u128 M = maskOf(W);
    for (unsigned Iter = 0; Iter < 400; ++Iter) {
      u128 AV = Source.value(W);
      s128 AS = sextOf(AV, W);
      // Amounts 0 to W inclusive, with the word boundaries well covered.
      unsigned Amount = unsigned(Source.word() % (W + 1));
      if (Iter % 8 == 0)
        Amount = W;
      APInt A = makeAPInt(W, AV);
      SCOPED_TRACE(testing::Message() << "width " << W << " a " << hexOf(AV)
                                      << " amount " << Amount);

      // A native shift by 128 is undefined, so that amount is answered by hand: zero for the first
      // two, and a fill with the sign bit, by way of 127, for the arithmetic one.
      u128 Shl = Amount == 128 ? 0 : (AV << Amount) & M;
      u128 Lshr = Amount == 128 ? 0 : AV >> Amount;
      u128 Ashr = u128(Amount == 128 ? AS >> 127 : AS >> Amount) & M;
      EXPECT_EQ(hexOf(Shl), hexOf(valueOf(A.shl(Amount))));
      EXPECT_EQ(hexOf(Lshr), hexOf(valueOf(A.lshr(Amount))));
      EXPECT_EQ(hexOf(Ashr), hexOf(valueOf(A.ashr(Amount))));

      // An APInt amount of any width is limited to the width first.
      APInt ByAPInt(A);
      ByAPInt <<= APInt(32, Amount);
      EXPECT_EQ(hexOf(Shl), hexOf(valueOf(ByAPInt)));
      APInt ByHuge(A);
      ByHuge <<= APInt(200, 1000);
      // The amount 1000 is cut to the width, and shifting by the full width leaves zero.
      EXPECT_TRUE(!ByHuge);

      bool Overflow = false;
      APInt S = A.sshl_ov(Amount, Overflow);
      // Overflow is found by shifting back and comparing. At W = 8, 0x40 shifted by 1 is 0x80, or
      // -128, and comes back as -64 instead of 64. An amount of W or more counts as overflow even
      // for zero, and testing that first also avoids a native shift by 128.
      bool SOv = Amount >= W || (sextOf(Shl, W) >> Amount) != AS;
      EXPECT_EQ(SOv, Overflow) << "sshl_ov";
      EXPECT_EQ(hexOf(Amount >= W ? 0 : Shl), hexOf(valueOf(S)));
      // W + 7 bits can hold any amount up to W: at W = 1 that is 8 bits. The amount's width thus
      // differs from the operand's.
      APInt SA = A.sshl_ov(APInt(W + 7, Amount), Overflow);
      EXPECT_EQ(SOv, Overflow) << "sshl_ov by an APInt";
      EXPECT_EQ(hexOf(Amount >= W ? 0 : Shl), hexOf(valueOf(SA)));

      APInt U = A.ushl_ov(Amount, Overflow);
      // The unsigned form loses a value only when one bits leave at the top: at W = 8, 0x80
      // shifted by 1 becomes 0 and does not come back.
      bool UOv = Amount >= W || (Shl >> Amount) != AV;
      EXPECT_EQ(UOv, Overflow) << "ushl_ov";
      EXPECT_EQ(hexOf(Amount >= W ? 0 : Shl), hexOf(valueOf(U)));
      APInt UA = A.ushl_ov(APInt(64, Amount), Overflow);
      EXPECT_EQ(UOv, Overflow) << "ushl_ov by an APInt";
      EXPECT_EQ(hexOf(Amount >= W ? 0 : Shl), hexOf(valueOf(UA)));

      // The target runs from W to 128 inclusive, so extension to the same width is covered. 129 -
      // W is at least 1, which keeps the remainder defined.
      unsigned To = W + unsigned(Source.word() % (129 - W));
      EXPECT_EQ(hexOf(AV), hexOf(valueOf(A.zext(To)))) << "zext to " << To;
      EXPECT_EQ(hexOf(u128(AS) & maskOf(To)), hexOf(valueOf(A.sext(To))))
          << "sext to " << To;
      EXPECT_EQ(To, A.sext(To).getBitWidth());
    }
  }
}

TEST(APIntTest, ToStringMatchesNativeDigits) {
  ValueSource Source(0x5eed89ab);
  const unsigned Radixes[] = {2, 8, 10, 16};
  for (unsigned W : Widths) {
    for (unsigned Iter = 0; Iter < 100; ++Iter) {
      u128 AV = Source.value(W);
      APInt A = makeAPInt(W, AV);
      for (unsigned Radix : Radixes)
        for (bool Signed : {false, true})
          for (bool CLiteral : {false, true}) {
            // The string starts with "x" so that the check can tell appending from overwriting:
            // toString must leave what is already there.
            SmallString<40> S("x");
            A.toString(S, Radix, Signed, CLiteral);
            EXPECT_EQ("x" + oracleString(AV, W, Radix, Signed, CLiteral),
                      std::string(S.data(), S.size()))
                << "width " << W << " value " << hexOf(AV) << " radix "
                << Radix << " signed " << Signed << " literal " << CLiteral;
          }
      EXPECT_EQ(oracleString(AV, W, 10, true, false), A.toString(10, true));
      EXPECT_EQ(oracleString(AV, W, 16, false, false), A.toString(16, false));
    }
  }
}

//===----------------------------------------------------------------------===//
// Division paths the random values rarely reach
//===----------------------------------------------------------------------===//

u128 fromDigits(uint32_t D3, uint32_t D2, uint32_t D1, uint32_t D0) {
  // The digits go from highest to lowest. Each is widened before its shift, because shifting a
  // 32-bit operand by 32 or more is undefined.
  return u128(D3) << 96 | u128(D2) << 64 | u128(D1) << 32 | D0;
}

TEST(APIntTest, LongDivisionPaths) {
  // Top is half of the base 2^32, the smallest digit with its high bit set; Ones is the largest
  // digit.
  const uint32_t Top = 0x80000000u, Ones = 0xffffffffu;
  struct Row {
    const char *Path;
    u128 Dividend, Divisor;
  };
  // Each row steers digit-by-digit division into one branch. Dividing the digits 9, 9, 9 by 9
  // makes every partial value equal the divisor, giving 1, 1, 1. In the row where the estimate
  // equals the base, the top digits 0x80000000 and 5 over 0x80000000 suggest 2^32, which is one
  // too large for a digit.
  const Row Rows[] = {
      {"one active dividend word", 0xfedcba9876543210ULL, 0x1234567ULL},
      {"short division by one digit", fromDigits(0, 5, Ones, 7), 0xfffffffbu},
      {"short division with zero partials", fromDigits(0, 3, 0, 0), 3},
      {"short division, partial equals divisor", fromDigits(0, 9, 9, 9), 9},
      {"two divisor digits", fromDigits(0, 0xabcdef, 0x12345678, 0x9abcdef0),
       (u128(0x1f) << 32) | 0xfedcba98u},
      {"divisor top digit normalised",
       fromDigits(Ones, Ones, Ones, Ones), (u128(1) << 63) | 1},
      {"three divisor digits", fromDigits(0x7fff, Ones, 0, 1),
       fromDigits(0, 0x10000, 0, Ones)},
      {"add back", fromDigits(1u << 30, Top - 1, Top, 0),
       fromDigits(0, Top, Ones, 1)},
      {"estimate equals the base", fromDigits(Top, 5, 0, 0),
       fromDigits(0, Top, Ones, Ones)},
      {"estimate corrected twice", fromDigits(Ones, Top, Top - 1, Top - 1),
       fromDigits(0, 0, Top, Ones)},
      {"estimate corrected twice, three divisor digits",
       fromDigits(Top + 1, 2, Ones - 1, 0),
       fromDigits(0, 0x815a47c5u, Ones, Top - 1)},
      {"equal operands", fromDigits(1, 2, 3, 4), fromDigits(1, 2, 3, 4)},
      {"dividend below divisor", fromDigits(1, 2, 3, 4),
       fromDigits(1, 2, 3, 5)},
      {"divisor one", fromDigits(1, 2, 3, 4), 1},
      {"dividend zero", 0, fromDigits(1, 2, 3, 4)},
  };
  for (const Row &R : Rows) {
    APInt A = makeAPInt(128, R.Dividend), B = makeAPInt(128, R.Divisor);
    EXPECT_EQ(hexOf(R.Dividend / R.Divisor), hexOf(valueOf(A.udiv(B))))
        << R.Path;
    EXPECT_EQ(hexOf(R.Dividend % R.Divisor), hexOf(valueOf(A.urem(B))))
        << R.Path;
  }

  // The add-back case, with the quotient and remainder stated in digits.
  APInt A = makeAPInt(128, fromDigits(1u << 30, Top - 1, Top, 0));
  APInt B = makeAPInt(128, fromDigits(0, Top, Ones, 1));
  EXPECT_EQ(hexOf(Top - 1), hexOf(valueOf(A.udiv(B))));
  EXPECT_EQ(hexOf(fromDigits(0, Top, Ones - 1, Top + 1)),
            hexOf(valueOf(A.urem(B))));
}

TEST(APIntTest, SignedDivisionExamples) {
  struct Row {
    unsigned Width;
    int64_t A, B, Quotient, Remainder;
    bool Overflow;
  };
  // Quotients are cut towards zero and the remainder takes the sign of the dividend: -7 / 2 is -3
  // with -1 left, while 7 / -2 is -3 with 1 left. The minimum divided by -1 wraps to itself with
  // the flag set.
  const Row Rows[] = {
      {32, -7, 2, -3, -1, false},
      {32, 7, -2, -3, 1, false},
      {32, -7, -2, 3, -1, false},
      {32, INT32_MIN, -1, INT32_MIN, 0, true},
      {64, INT64_MIN, -1, INT64_MIN, 0, true},
      {128, -7, 2, -3, -1, false},
      {128, -1, 3, 0, -1, false},
  };
  for (const Row &R : Rows) {
    // The third argument extends the sign, so -7 at width 128 fills the upper word with ones as
    // well.
    APInt A(R.Width, uint64_t(R.A), true), B(R.Width, uint64_t(R.B), true);
    bool Overflow = false;
    APInt Q = A.sdiv_ov(B, Overflow);
    EXPECT_EQ(APInt(R.Width, uint64_t(R.Quotient), true), Q)
        << R.A << " / " << R.B;
    EXPECT_EQ(APInt(R.Width, uint64_t(R.Remainder), true), A.srem(B))
        << R.A << " % " << R.B;
    EXPECT_EQ(R.Overflow, Overflow) << R.A << " / " << R.B;
  }
  // -2^127 does not fit the table's 64-bit fields, so it is made here from its single top bit.
  APInt Min(128, 1);
  Min <<= 127;
  bool Overflow = false;
  EXPECT_EQ(Min, Min.sdiv_ov(APInt(128, uint64_t(-1), true), Overflow));
  EXPECT_TRUE(Overflow);
}

/// Values of 32-bit digits drawn mostly from the ones that stress the
/// quotient estimate (0, 1, half the base, all ones).
APInt cornerValue(std::mt19937_64 &Engine, unsigned Width) {
  static const uint32_t Corners[] = {0,           1,          2,
                                     0x7fffffffu, 0x80000000u, 0x80000001u,
                                     0xfffffffeu, 0xffffffffu};
  APInt V(Width, 0);
  // Draws from one digit up to as many as the width holds, rounded up, so operands differ in
  // length. At width 1000 that is at most 32 digits.
  unsigned Digits = 1 + unsigned(Engine() % ((Width + 31) / 32));
  for (unsigned I = 0; I < Digits; ++I) {
    // A quarter of the digits are random and the rest come from the corner list.
    uint32_t D = Engine() % 4 == 0 ? uint32_t(Engine()) : Corners[Engine() % 8];
    // Shifting first makes each new digit the lowest one. With 32 digits at width 1000 the top 24
    // bits of the first digit fall off the end.
    V <<= 32;
    V |= APInt(Width, D);
  }
  return V;
}

TEST(APIntTest, WideDivisionIdentity) {
  // Beyond 128 bits there is no native oracle: check q * b + r == a with
  // r < b, using multiplication and addition checked above.
  std::mt19937_64 Engine(0x5eedcdef);
  const unsigned Wide[] = {128, 192, 256, 1000};
  for (unsigned W : Wide) {
    for (unsigned Iter = 0; Iter < 600; ++Iter) {
      APInt A = cornerValue(Engine, W), B = cornerValue(Engine, W);
      // Corner digits include 0, so a zero divisor does turn up and has to be skipped.
      if (!B)
        continue;
      APInt Q = A.udiv(B), R = A.urem(B);
      SCOPED_TRACE(testing::Message() << "width " << W << " a "
                                      << A.toString(16, false) << " b "
                                      << B.toString(16, false));
      EXPECT_TRUE(R.ult(B));
      EXPECT_EQ(A, Q * B + R);
      // The narrowest width still has a native answer, which ties the identity check to the
      // oracle.
      if (W == 128) {
        u128 AV = valueOf(A), BV = valueOf(B);
        EXPECT_EQ(hexOf(AV / BV), hexOf(valueOf(Q)));
        EXPECT_EQ(hexOf(AV % BV), hexOf(valueOf(R)));
      }
      // The single-word division needs a nonzero divisor, so 10 is used when the low word of B is
      // zero.
      uint64_t Small = B.getRawData()[0] ? B.getRawData()[0] : 10;
      APInt UQ(1, 0);
      uint64_t UR;
      APInt::udivrem(A, Small, UQ, UR);
      EXPECT_TRUE(UR < Small);
      EXPECT_EQ(A, UQ * APInt(W, Small) + APInt(W, UR)) << "by " << Small;
      // The quotient may be the dividend itself.
      APInt InPlace(A);
      // With the same object on both sides, each dividend word has to be read before the quotient
      // is stored over it, and the object must keep its width.
      APInt::udivrem(InPlace, Small, InPlace, UR);
      EXPECT_EQ(UQ, InPlace);
    }
  }
}

TEST(APIntTest, WideToString) {
  APInt P(300, 1);
  P <<= 200;
  EXPECT_EQ("1606938044258990275541962092341162602522202993782792835301376",
            P.toString(10, false));
  // 2^200 is a one followed by 200 / 4 = 50 zero digits in hexadecimal. Bit 299 is clear, so the
  // signed form has no minus.
  EXPECT_EQ("1" + std::string(50, '0'), P.toString(16, true));
  APInt N = -P;
  EXPECT_EQ("-1606938044258990275541962092341162602522202993782792835301376",
            N.toString(10, true));
  SmallString<64> S;
  N.toString(S, 16, true, true);
  EXPECT_EQ("-0x1" + std::string(50, '0'), std::string(S.data(), S.size()));

  // Decimal text read back digit by digit gives the value again.
  std::mt19937_64 Engine(0x5eed7777);
  for (unsigned Iter = 0; Iter < 50; ++Iter) {
    APInt V = cornerValue(Engine, 1000);
    std::string Text = V.toString(10, false);
    APInt Back(1000, 0);
    for (char C : Text) {
      // The usual decimal accumulation: "42" gives 4, then 4 * 10 + 2. Its result depends on
      // multiplication and word addition, not on the conversion to text under test.
      Back *= APInt(1000, 10);
      Back += uint64_t(C - '0');
    }
    EXPECT_EQ(V, Back) << Text;
  }
}

TEST(APIntTest, ToStringExamples) {
  struct Row {
    unsigned Width;
    uint64_t Value;
    unsigned Radix;
    bool Signed, CLiteral;
    const char *Expected;
  };
  // The same 8-bit 255 prints as 255 unsigned and as -1 signed. With the literal flag a lone "0"
  // is the octal prefix, so zero reads "00" and -10, which is 12 in octal, reads "-012".
  const Row Rows[] = {
      {8, 255, 16, false, true, "0xFF"},
      {8, 255, 16, true, true, "-0x1"},
      {8, 255, 10, true, false, "-1"},
      {8, 255, 10, false, false, "255"},
      {8, 0, 16, true, true, "0x0"},
      {8, 0, 8, false, true, "00"},
      {8, 8, 8, false, true, "010"},
      {8, 5, 2, false, true, "0b101"},
      {64, uint64_t(INT64_MIN), 10, true, false, "-9223372036854775808"},
      {128, 0, 2, false, true, "0b0"},
      {128, uint64_t(-10), 10, true, false, "-10"},
      {128, uint64_t(-10), 8, true, true, "-012"},
  };
  for (const Row &R : Rows) {
    // Rows are built with sign extension, which matters for the 128-bit ones: -10 must fill both
    // words.
    APInt A(R.Width, R.Value, true);
    SmallString<40> S;
    A.toString(S, R.Radix, R.Signed, R.CLiteral);
    EXPECT_EQ(R.Expected, std::string(S.data(), S.size()))
        << "width " << R.Width << " value " << R.Value;
  }
}

TEST(APIntTest, WordArrayRoutines) {
  using W = APInt::WordType;
  const W Max = ~W(0);
  {
    // The arrays hold the lowest word first. Adding 1 carries through both full words and turns
    // the 5 into 6, where the carry ends.
    W Dst[3] = {Max, Max, 5};
    W One[3] = {1, 0, 0};
    EXPECT_EQ(0u, APInt::tcAdd(Dst, One, 0, 3));
    EXPECT_EQ(0u, Dst[0]);
    EXPECT_EQ(0u, Dst[1]);
    EXPECT_EQ(6u, Dst[2]);
    // All ones plus all ones plus the incoming 1 is 2^128 + (2^128 - 1): every word stays full and
    // one carry leaves.
    W Full[2] = {Max, Max}, Ones[2] = {Max, Max};
    EXPECT_EQ(1u, APInt::tcAdd(Full, Ones, 1, 2)) << "carry in and out";
    EXPECT_EQ(Max, Full[0]);
    EXPECT_EQ(Max, Full[1]);
  }
  {
    W Dst[2] = {Max, Max};
    EXPECT_EQ(1u, APInt::tcAddPart(Dst, 1, 2));
    EXPECT_EQ(0u, Dst[0]);
    EXPECT_EQ(0u, Dst[1]);
    // Taking 1 from zero borrows through both words, leaving all ones and returning the borrow.
    W Zero[2] = {0, 0};
    EXPECT_EQ(1u, APInt::tcSubtractPart(Zero, 1, 2));
    EXPECT_EQ(Max, Zero[0]);
    EXPECT_EQ(Max, Zero[1]);
    // This is 2^64 - (2^64 - 1) - 1 = 0: the borrow coming in is used up and none goes out.
    W A[2] = {0, 1}, B[2] = {Max, 0};
    EXPECT_EQ(0u, APInt::tcSubtract(A, B, 1, 2));
    EXPECT_EQ(0u, A[0]);
    EXPECT_EQ(0u, A[1]);
  }
  {
    // Max * Max = (2^64 - 2) * 2^64 + 1, plus a carry of Max and the
    // destination's Max: the 128-bit sum is exactly 2^128 - 1.
    W Src[1] = {Max};
    // The 7 lies just past the single source word. It must be replaced by the final carry, not
    // added to it.
    W Dst[2] = {Max, 7};
    EXPECT_EQ(0, APInt::tcMultiplyPart(Dst, Src, Max, Max, 1, 2, true));
    EXPECT_EQ(Max, Dst[0]);
    EXPECT_EQ(Max, Dst[1]) << "the final carry lands in the next word";
    W One[1];
    // Twice the largest word is 2^65 - 2; its upper word, 1, has no room in a one-word
    // destination, so the call returns 1. With the last argument false the old contents of One are
    // not added in.
    EXPECT_EQ(1, APInt::tcMultiplyPart(One, Src, 2, 0, 1, 1, false));
    EXPECT_EQ(Max - 1, One[0]);
    W Two[2] = {3, 1};
    W Low[1];
    EXPECT_EQ(1, APInt::tcMultiplyPart(Low, Two, 1, 0, 2, 1, false))
        << "a non-zero source word past the destination";
    // A zero multiplier makes the whole product zero, so the source word that does not fit is no
    // overflow.
    EXPECT_EQ(0, APInt::tcMultiplyPart(Low, Two, 0, 0, 2, 1, false));
  }
  {
    // The product 2^128 needs a third word, so both result words are zero and only the return
    // value shows the loss.
    W L[2] = {0, 1}, R[2] = {0, 1}, P[2];
    EXPECT_EQ(1, APInt::tcMultiply(P, L, R, 2)) << "2^64 * 2^64";
    EXPECT_EQ(0u, P[0]);
    EXPECT_EQ(0u, P[1]);
    // The largest word squared is 2^128 - 2^65 + 1, which just fits: low word 1, high word 2^64 -
    // 2.
    W L2[2] = {Max, 0}, R2[2] = {Max, 0};
    EXPECT_EQ(0, APInt::tcMultiply(P, L2, R2, 2));
    EXPECT_EQ(1u, P[0]);
    EXPECT_EQ(Max - 1, P[1]);
  }
}

//===----------------------------------------------------------------------===//
// The signed wrapper
//===----------------------------------------------------------------------===//

APSInt makeAPSInt(unsigned Width, bool Unsigned, int64_t Value) {
  // The value is sign-extended or cut to the width whatever the flag says, so an unsigned 64-bit
  // -1 stands for 2^64 - 1.
  return APSInt(APInt(Width, uint64_t(Value), /*IsSigned=*/true), Unsigned);
}

TEST(APSIntTest, CompareValues) {
  struct Row {
    unsigned W1;
    bool U1;
    int64_t V1;
    unsigned W2;
    bool U2;
    int64_t V2;
    int Expected;
  };
  // Order follows the mathematical values and not the bits. At 8 bits, unsigned 255 and signed -1
  // share a pattern but compare as 1, and -128 equals -128 across different widths.
  const Row Rows[] = {
      {8, true, 255, 32, false, -1, 1},
      {32, false, -1, 8, true, 255, -1},
      {8, false, -1, 8, true, 255, -1},
      {8, true, 255, 8, false, -1, 1},
      {8, true, 5, 8, false, 5, 0},
      {8, true, 5, 8, false, 6, -1},
      {16, false, -2, 16, false, -1, -1},
      {16, true, 0xfffe, 16, true, 0xffff, -1},
      {8, false, -128, 128, false, -128, 0},
      {8, true, 128, 128, false, -128, 1},
      {64, true, -1, 128, false, -1, 1},
      {128, true, 0, 128, true, 0, 0},
  };
  for (const Row &R : Rows) {
    APSInt A = makeAPSInt(R.W1, R.U1, R.V1), B = makeAPSInt(R.W2, R.U2, R.V2);
    EXPECT_EQ(R.Expected, APSInt::compareValues(A, B))
        << R.W1 << (R.U1 ? "u " : "s ") << R.V1 << " vs " << R.W2
        << (R.U2 ? "u " : "s ") << R.V2;
  }
}

TEST(APSIntTest, CompareValuesMatchesMathematicalOrder) {
  ValueSource Source(0x5eed2468);
  for (unsigned Iter = 0; Iter < 20000; ++Iter) {
    // Unsigned widths stop at 127 so every value has a signed native form.
    bool U1 = Source.word() & 1, U2 = Source.word() & 1;
    unsigned W1 = Widths[Source.word() % (sizeof(Widths) / sizeof(*Widths))];
    unsigned W2 = Widths[Source.word() % (sizeof(Widths) / sizeof(*Widths))];
    if (U1 && W1 == 128)
      W1 = 127;
    if (U2 && W2 == 128)
      W2 = 127;
    u128 V1 = Source.value(W1), V2 = Source.value(W2);
    // Cutting V1 to the second width keeps it equal only if it fits there and both flags read it
    // alike, so this also yields pairs that agree only in their low bits.
    if (Iter % 4 == 0)
      V2 = V1 & maskOf(W2); // equal values turn up often enough
    // An unsigned value of at most 127 bits leaves the native sign bit clear, so this conversion
    // keeps it non-negative.
    s128 M1 = U1 ? s128(V1) : sextOf(V1, W1);
    s128 M2 = U2 ? s128(V2) : sextOf(V2, W2);
    APSInt A(makeAPInt(W1, V1), U1), B(makeAPSInt(1, true, 0));
    // B starts out one bit wide and unsigned, so the assignment has to replace width, value and
    // flag before the comparison.
    B = APSInt(makeAPInt(W2, V2), U2);
    EXPECT_EQ(M1 < M2 ? -1 : M1 > M2, APSInt::compareValues(A, B))
        << W1 << (U1 ? "u " : "s ") << hexOf(V1) << " vs " << W2
        << (U2 ? "u " : "s ") << hexOf(V2);
    EXPECT_EQ(!U1 && M1 < 0, A.isNegative());
  }
}

TEST(APSIntTest, ConstructionAssignmentAndEquality) {
  APSInt Zero(70, /*IsUnsigned=*/false);
  EXPECT_EQ(70u, Zero.getBitWidth());
  EXPECT_TRUE(Zero.isSigned());
  EXPECT_TRUE(!Zero);
  EXPECT_TRUE(APSInt(8).isUnsigned());

  // Assignment carries value and signedness; from an APInt, the value only.
  APSInt A = makeAPSInt(16, false, -3);
  APSInt B(128, true);
  B = A;
  EXPECT_TRUE(B.isSigned());
  EXPECT_EQ(16u, B.getBitWidth());
  EXPECT_TRUE(B == -3);
  APSInt C(8, true);
  C = std::move(B);
  EXPECT_TRUE(C.isSigned());
  EXPECT_TRUE(C == -3);
  // The 16-bit pattern 0xfffd is -3 while the flag stays signed.
  C = APInt(16, 0xfffd);
  EXPECT_TRUE(C.isSigned()) << "an APInt value keeps the flag";
  C.setIsUnsigned(true);
  // Changing the flag leaves the bits as they are and alters only how they are read: 0xfffd is now
  // 65533.
  EXPECT_TRUE(C == 0xfffd);
  EXPECT_TRUE(C != -3);
  EXPECT_FALSE(C.isNegative());

  struct Row {
    unsigned Width;
    bool Unsigned;
    int64_t Value, Other;
    bool Equal;
  };
  // Equality with a plain integer goes by value: unsigned 8-bit 255 equals 255 but not -1.
  // Unsigned all ones at 64 or 128 bits is beyond the int64_t range and so does not equal -1.
  const Row Rows[] = {
      {8, true, 255, 255, true},  {8, true, 255, -1, false},
      {8, false, -1, -1, true},   {8, false, -1, 255, false},
      {128, false, -1, -1, true}, {128, true, -1, -1, false},
      {64, true, -1, -1, false},  {64, false, INT64_MIN, INT64_MIN, true},
  };
  for (const Row &R : Rows) {
    APSInt V = makeAPSInt(R.Width, R.Unsigned, R.Value);
    EXPECT_EQ(R.Equal, V == R.Other) << R.Width << " " << R.Value;
    EXPECT_EQ(!R.Equal, V != R.Other) << R.Width << " " << R.Value;
  }

  // extend follows the flag: the 8-bit pattern 0xfe stays -2 when signed and becomes 254 when
  // unsigned, and the flag itself is kept.
  APSInt S = makeAPSInt(8, false, -2).extend(100);
  EXPECT_EQ(100u, S.getBitWidth());
  EXPECT_TRUE(S.isSigned());
  EXPECT_TRUE(S == -2);
  APSInt U = makeAPSInt(8, true, -2).extend(100);
  EXPECT_TRUE(U.isUnsigned());
  EXPECT_TRUE(U == 254);
}

} // namespace
