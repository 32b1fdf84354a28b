/*
 * Checks integer, hex and printf-style output character by character. Fixed tables pin down signs,
 * padding, grouping, prefixes and extreme values. A random run then compares the same writers with
 * snprintf over 20000 rounds, with groupDigits supplying the commas that snprintf lacks here. The
 * last test looks at what a format object returns when its buffer is too small.
 */
#include "support/NativeFormatting.h"
#include "support/Format.h"
#include "support/raw_ostream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>

using namespace oxil;

namespace {

// Keeps the argument's own type, so INT_MIN, -9L and ULLONG_MAX reach write_integer as they are,
// not widened to long long as the table's values are.
template <typename T>
std::string integer(T N, size_t MinDigits, IntegerStyle Style) {
  std::string S;
  raw_string_ostream OS(S);
  write_integer(OS, N, MinDigits, Style);
  return OS.str();
}

TEST(NativeFormattingTest, WriteInteger) {
  struct Row {
    long long N;
    size_t MinDigits;
    IntegerStyle Style;
    const char *Out;
  };
  // MinDigits leaves out the sign, so -42 with 4 gives "-0042". The Number style ignores it:
  // 1234567 with 10 gets commas but no padding. The values around 4294967296 straddle the 32-bit
  // limit, and LLONG_MIN has no positive counterpart in its type.
  const Row Rows[] = {
      {0, 0, IntegerStyle::Integer, "0"},
      {0, 3, IntegerStyle::Integer, "000"},
      {7, 1, IntegerStyle::Integer, "7"},
      {-42, 4, IntegerStyle::Integer, "-0042"},
      {-42, 0, IntegerStyle::Integer, "-42"},
      {LLONG_MIN, 0, IntegerStyle::Integer, "-9223372036854775808"},
      {LLONG_MAX, 0, IntegerStyle::Integer, "9223372036854775807"},
      {4294967295LL, 0, IntegerStyle::Integer, "4294967295"},
      {4294967296LL, 12, IntegerStyle::Integer, "004294967296"},
      {1234567, 0, IntegerStyle::Number, "1,234,567"},
      {1234567, 10, IntegerStyle::Number, "1,234,567"},
      {123, 0, IntegerStyle::Number, "123"},
      {1000, 0, IntegerStyle::Number, "1,000"},
      {999, 0, IntegerStyle::Number, "999"},
      {-1234, 0, IntegerStyle::Number, "-1,234"},
      {LLONG_MIN, 0, IntegerStyle::Number, "-9,223,372,036,854,775,808"},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Out, integer(R.N, R.MinDigits, R.Style))
        << R.N << " min " << R.MinDigits;

  EXPECT_EQ("18446744073709551615",
            integer(ULLONG_MAX, 0, IntegerStyle::Integer));
  EXPECT_EQ("-2147483648", integer(INT_MIN, 0, IntegerStyle::Integer));
  EXPECT_EQ("4,294,967,295", integer(UINT_MAX, 0, IntegerStyle::Number));
  EXPECT_EQ("-0009", integer(-9L, 4, IntegerStyle::Integer));
  EXPECT_EQ("18,446,744,073,709,551,615",
            integer(ULONG_MAX, 0, IntegerStyle::Number));
}

TEST(NativeFormattingTest, WriteHex) {
  struct Row {
    uint64_t N;
    HexPrintStyle Style;
    std::optional<size_t> Width;
    std::string Out;
  };
  // Width includes the prefix, so 255 with width 6 becomes "0x" and four digits. A width that is
  // too small cuts nothing off. The padded output stops at 128 characters: width 1000 gives 127
  // zeros and a 1. PrefixUpper changes the digits only, not the "x".
  const Row Rows[] = {
      {0, HexPrintStyle::Upper, std::nullopt, "0"},
      {0, HexPrintStyle::Lower, std::nullopt, "0"},
      {0, HexPrintStyle::PrefixUpper, std::nullopt, "0x0"},
      {0, HexPrintStyle::PrefixLower, std::nullopt, "0x0"},
      {255, HexPrintStyle::Upper, std::nullopt, "FF"},
      {255, HexPrintStyle::Lower, std::nullopt, "ff"},
      {255, HexPrintStyle::PrefixUpper, std::nullopt, "0xFF"},
      {255, HexPrintStyle::PrefixLower, 6, "0x00ff"},
      {255, HexPrintStyle::Lower, 6, "0000ff"},
      {255, HexPrintStyle::PrefixLower, 1, "0xff"},
      {0xABCDEF, HexPrintStyle::Lower, std::nullopt, "abcdef"},
      {~uint64_t(0), HexPrintStyle::PrefixUpper, std::nullopt,
       "0xFFFFFFFFFFFFFFFF"},
      {uint64_t(1) << 63, HexPrintStyle::Lower, std::nullopt,
       "8000000000000000"},
      {1, HexPrintStyle::Lower, 1000, std::string(127, '0') + "1"},
      {1, HexPrintStyle::PrefixLower, 128, "0x" + std::string(125, '0') + "1"},
  };
  for (const Row &R : Rows) {
    std::string S;
    raw_string_ostream OS(S);
    write_hex(OS, R.N, R.Style, R.Width);
    EXPECT_EQ(R.Out, OS.str()) << R.N << " style " << int(R.Style);
  }
}

// Commas every three digits from the right, on a plain digit string.
std::string groupDigits(const std::string &Digits) {
  std::string Out;
  for (size_t I = 0; I < Digits.size(); ++I) {
    if (I && (Digits.size() - I) % 3 == 0)
      Out += ',';
    Out += Digits[I];
  }
  return Out;
}

TEST(NativeFormattingTest, AgainstSnprintf) {
  // The fixed seed repeats the same values on every run, so a failure can be reproduced.
  std::mt19937_64 Rng(20261221);
  for (int I = 0; I < 20000; ++I) {
    // Spread the values over every magnitude, not just huge ones.
    uint64_t U = Rng() >> (Rng() % 64);
    // Shifting right by one clears the top bit, so the cast cannot turn negative and the negation
    // cannot overflow.
    long long S = (Rng() & 1) ? -static_cast<long long>(U >> 1)
                              : static_cast<long long>(U >> 1);
    size_t MinDigits = Rng() % 24;
    char Buf[160];

    snprintf(Buf, sizeof(Buf), "%0*llu", int(MinDigits),
             static_cast<unsigned long long>(U));
    ASSERT_EQ(Buf, integer(static_cast<unsigned long long>(U), MinDigits,
                           IntegerStyle::Integer))
        << U;

    // Subtracting in unsigned arithmetic is defined for every S because it wraps; an S of -5 gives
    // 5.
    unsigned long long Mag =
        S < 0 ? 0ULL - static_cast<unsigned long long>(S) : S;
    // The sign is printed apart from the number because printf counts it in the field width and
    // MinDigits does not. "%0*lld" would turn -42 with 4 into "-042".
    snprintf(Buf, sizeof(Buf), "%s%0*llu", S < 0 ? "-" : "", int(MinDigits),
             Mag);
    ASSERT_EQ(Buf, integer(S, MinDigits, IntegerStyle::Integer)) << S;

    snprintf(Buf, sizeof(Buf), "%llu", Mag);
    ASSERT_EQ((S < 0 ? "-" : "") + groupDigits(Buf),
              integer(S, MinDigits, IntegerStyle::Number))
        << S;

    size_t Width = Rng() % 24;
    snprintf(Buf, sizeof(Buf), "%0*llx", int(Width),
             static_cast<unsigned long long>(U));
    std::string HexOut;
    raw_string_ostream OS(HexOut);
    write_hex(OS, U, HexPrintStyle::Lower, Width);
    ASSERT_EQ(Buf, OS.str()) << U << " width " << Width;

    // The printf width covers the digits alone while Width includes "0x", hence the subtraction of
    // 2. Widths of 0 and 1 become 0, since the unsigned subtraction would wrap.
    snprintf(Buf, sizeof(Buf), "0x%0*llX", int(Width < 2 ? 0 : Width - 2),
             static_cast<unsigned long long>(U));
    // The stream still writes to this string, so emptying it leaves only the second result to
    // compare.
    HexOut.clear();
    write_hex(OS, U, HexPrintStyle::PrefixUpper, Width);
    ASSERT_EQ(Buf, OS.str()) << U << " width " << Width;
  }
}

TEST(NativeFormattingTest, FormatObjectPrintSizes) {
  auto F = format("%d-%s", 42, "abc");
  char Buf[16];
  // Fits: the length without the NUL.
  EXPECT_EQ(6u, F.print(Buf, sizeof(Buf)));
  EXPECT_STREQ("42-abc", Buf);
  // Exactly the length: truncated, so the size with the NUL is asked for.
  // (Sizes kept opaque so the compiler does not warn about the truncation
  // that the test means.)
  volatile unsigned Six = 6, One = 1;
  EXPECT_EQ(7u, F.print(Buf, Six));
  EXPECT_EQ(7u, F.print(Buf, One));
}

} // namespace
