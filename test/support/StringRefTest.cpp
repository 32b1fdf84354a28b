/*
 * Tests the string view, its helpers and the string switch, largely by tables whose rows hold an
 * input and the expected result. The rows cluster around limits: empty and null views, positions
 * past the end, bytes above 127, integer extremes and the input sizes at which a search or
 * distance routine changes method. Substring search is also compared with a brute-force oracle on
 * random text. The parsing functions return true on failure, so their expectations read the other
 * way round from what one might assume.
 */
#include "support/SmallVector.h"
#include "support/StringExtras.h"
#include "support/StringRef.h"
#include "support/StringSwitch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace oxil;

namespace {

// Copies the pieces into owned strings so they can be compared with a plain list. The text behind
// the views must still be alive here.
std::vector<std::string> strs(const SmallVectorImpl<StringRef> &V) {
  std::vector<std::string> Out;
  for (StringRef S : V)
    Out.push_back(S.str());
  return Out;
}

TEST(StringRefTest, Construction) {
  const char *Null = nullptr;
  // A null pointer is accepted as an empty view; its data stays null, yet str() gives an ordinary
  // empty string.
  StringRef FromNull(Null);
  EXPECT_EQ(nullptr, FromNull.data());
  EXPECT_EQ(0u, FromNull.size());
  EXPECT_EQ("", FromNull.str());
  EXPECT_EQ(3u, StringRef("abc").size());
  // The length comes from the std::string, so the NUL counts as a character. A view made from a
  // bare pointer would stop at it.
  std::string WithNul("a\0b", 3);
  EXPECT_EQ(3u, StringRef(WithNul).size());
  StringLiteral Lit("xyz");
  EXPECT_EQ(3u, Lit.size());
  std::string S = "pre";
  S += StringRef("fix");
  EXPECT_EQ("prefix", S);
}

TEST(StringRefTest, Compare) {
  struct Row {
    const char *L, *R;
    int Cmp, CmpLower;
  };
  // Results are exactly -1, 0 or 1, and a proper prefix sorts first. The last row shows that
  // folding goes to lower case: "[" is 91, above "A" at 65 but below the folded "a" at 97.
  const Row Rows[] = {
      {"ab", "abc", -1, -1}, {"abc", "ab", 1, 1},  {"", "", 0, 0},
      {"", "a", -1, -1},     {"ABC", "abd", -1, -1}, {"Ab", "aB", -1, 0},
      {"b", "a", 1, 1},      {"aa", "b", -1, -1},
      // Bytes compare unsigned; high bytes are never folded.
      {"\x80", "a", 1, 1},   {"\xC4", "\xE4", -1, -1}, {"[", "a", -1, -1},
      {"[", "A", 1, -1},
  };
  for (const Row &R : Rows) {
    EXPECT_EQ(R.Cmp, StringRef(R.L).compare(R.R)) << R.L << " vs " << R.R;
    EXPECT_EQ(R.CmpLower, StringRef(R.L).compare_lower(R.R))
        << R.L << " vs " << R.R;
    // Equality must agree with a zero comparison, so the same rows serve both.
    EXPECT_EQ(R.Cmp == 0, StringRef(R.L).equals(R.R));
    EXPECT_EQ(R.CmpLower == 0, StringRef(R.L).equals_lower(R.R));
  }
  // Equality looks at the content alone, so a null view equals an empty one.
  EXPECT_TRUE(StringRef() == StringRef(""));
  EXPECT_TRUE(StringRef("a") < StringRef("b"));
  EXPECT_TRUE(StringRef("b") >= StringRef("b"));
}

TEST(StringRefTest, Affixes) {
  StringRef S("Hello");
  EXPECT_TRUE(S.startswith(""));
  EXPECT_TRUE(S.startswith("He"));
  EXPECT_FALSE(S.startswith("Hello!"));
  EXPECT_TRUE(S.endswith("llo"));
  EXPECT_TRUE(S.endswith(""));
  EXPECT_FALSE(S.endswith("xllo"));
  EXPECT_TRUE(S.startswith_lower("hE"));
  EXPECT_TRUE(S.endswith_lower("LLO"));
  EXPECT_FALSE(StringRef("").endswith("a"));
  StringRef C("foo.cpp");
  // A failed consume leaves the view untouched; a successful one shortens it in place.
  EXPECT_FALSE(C.consume_back(".h"));
  EXPECT_EQ("foo.cpp", C);
  EXPECT_TRUE(C.consume_back(".cpp"));
  EXPECT_EQ("foo", C);
  EXPECT_TRUE(C.consume_front("f"));
  EXPECT_EQ("oo", C);
}

TEST(StringRefTest, CaseMapping) {
  EXPECT_EQ("hello, world! \xC4", StringRef("HeLLo, World! \xC4").lower());
  EXPECT_EQ("HELLO, WORLD! \xE4", StringRef("HeLLo, World! \xE4").upper());
  EXPECT_EQ('a', toLower('A'));
  // "[" directly follows "Z", so it catches a range check that is one too wide.
  EXPECT_EQ('[', toLower('['));
  EXPECT_EQ('\xC4', toLower('\xC4'));
}

TEST(StringRefTest, FindTable) {
  const size_t NF = StringRef::npos;
  struct Row {
    const char *Hay, *Needle;
    size_t From, Expected;
  };
  // An empty needle matches at the start position itself as long as that is not past the end: 5
  // works for "hello", 6 does not. The start 21 lies behind the only match, at 20.
  const Row Rows[] = {
      {"hello", "", 5, 5},       {"hello", "", 6, NF},
      {"hello", "", 0, 0},       {"hello", "l", 0, 2},
      {"hello", "l", 3, 3},      {"hello", "l", 4, NF},
      {"hello", "lo", 0, 3},     {"hello", "hello!", 0, NF},
      {"abcabcabcabcabcx", "abcx", 0, 12}, // 16 bytes: skip table
      {"abcabcabcabcabx", "abx", 0, 12},   // 15 bytes: plain scan
      {"aaaaaaaaaaaaaaaaaaaa", "aab", 0, NF},
      {"xxxxxxxxxxxxxxxxxxxxneedle", "needle", 3, 20},
      {"xxxxxxxxxxxxxxxxxxxxneedle", "needle", 21, NF},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Expected, StringRef(R.Hay).find(R.Needle, R.From))
        << R.Hay << " / " << R.Needle << " from " << R.From;

  std::string Long(300, 'a');
  // A length of 256 does not fit in a byte, which matters to a skip table with byte entries. The
  // last possible start is 300 - 256 = 44, so a search from 45 finds nothing.
  std::string Needle256(256, 'a');
  EXPECT_EQ(0u, StringRef(Long).find(Needle256));
  EXPECT_EQ(44u, StringRef(Long).find(Needle256, 44));
  EXPECT_EQ(NF, StringRef(Long).find(Needle256, 45));
}

/// The oracle: try every start position.
size_t naiveFind(const std::string &Hay, const std::string &Needle,
                 size_t From) {
  // A start equal to the size is let through, since an empty needle matches there.
  if (From > Hay.size())
    return StringRef::npos;
  // Adding on the left avoids Hay.size() - Needle.size(), which would wrap around when the needle
  // is longer.
  for (size_t I = From; I + Needle.size() <= Hay.size(); ++I)
    if (Hay.compare(I, Needle.size(), Needle) == 0)
      return I;
  return StringRef::npos;
}

TEST(StringRefTest, FindMatchesNaiveSearch) {
  std::mt19937 Gen(20261221);
  // Small alphabets make repeats (and near misses) common; the high byte
  // checks the skip table indexes bytes unsigned.
  const std::string Alphabets[] = {"ab", "abc", "a\xFF", "abcdefgh"};
  for (int Iter = 0; Iter != 20000; ++Iter) {
    const std::string &Alpha = Alphabets[Iter % 4];
    // One haystack in seven may reach 600 bytes, which leaves room for the long needles below.
    std::uniform_int_distribution<size_t> HayLen(0, Iter % 7 == 0 ? 600 : 40);
    std::string Hay(HayLen(Gen), 'a');
    for (char &C : Hay)
      C = Alpha[Gen() % Alpha.size()];
    std::string Needle;
    // Most needles have 0 to 11 bytes; every fiftieth has 250 to 259 and so falls on either side
    // of the 255 limit of a byte.
    size_t NeedleLen =
        Iter % 50 == 0 ? 250 + Gen() % 10 : Gen() % 12;
    if (Gen() % 2 && NeedleLen <= Hay.size()) {
      // Take the needle from the haystack so that matches occur.
      size_t At = Gen() % (Hay.size() - NeedleLen + 1);
      Needle = Hay.substr(At, NeedleLen);
      // About a third of these get a random last byte, which often turns a sure match into one
      // that fails at its final character.
      if (!Needle.empty() && Gen() % 3 == 0)
        Needle.back() = Alpha[Gen() % Alpha.size()];
    } else {
      Needle.resize(NeedleLen);
      for (char &C : Needle)
        C = Alpha[Gen() % Alpha.size()];
    }
    // The start can exceed the size by up to 2, so positions past the end are tested as well.
    size_t From = Gen() % (Hay.size() + 3);
    if (Gen() % 2)
      From = 0;
    ASSERT_EQ(naiveFind(Hay, Needle, From), StringRef(Hay).find(Needle, From))
        << "haystack '" << Hay << "' needle '" << Needle << "' from " << From;
  }
}

TEST(StringRefTest, ByteSearches) {
  const size_t NF = StringRef::npos;
  StringRef S("hello world");
  EXPECT_EQ(4u, S.find('o'));
  EXPECT_EQ(7u, S.find('o', 5));
  EXPECT_EQ(NF, S.find('o', 11));
  EXPECT_EQ(NF, S.find('o', 100));
  EXPECT_EQ(7u, S.rfind('o'));
  // The bound of a backward search is exclusive: from 7 the "o" at 7 is not considered and the one
  // at 4 is found. With bound 0 there is nothing to look at.
  EXPECT_EQ(4u, S.rfind('o', 7));
  EXPECT_EQ(NF, S.rfind('h', 0));
  EXPECT_EQ(0u, S.rfind('h', 1));
  EXPECT_EQ(6u, S.rfind("world"));
  EXPECT_EQ(NF, S.rfind("worlds"));
  EXPECT_EQ(2u, S.find_first_of("lw"));
  EXPECT_EQ(6u, S.find_first_of("w", 3));
  EXPECT_EQ(NF, S.find_first_of("xyz"));
  EXPECT_EQ(NF, S.find_first_of("h", 50));
  EXPECT_EQ(1u, S.find_first_not_of('h'));
  EXPECT_EQ(5u, S.find_first_not_of("ehlo"));
  EXPECT_EQ(9u, S.find_last_of("lo"));
  // The same exclusive bound: index 4 holds an "o", but the search starts at index 3.
  EXPECT_EQ(3u, S.find_last_of("lo", 4));
  EXPECT_EQ(10u, S.find_last_not_of("lo"));
  EXPECT_EQ(8u, S.find_last_not_of("ld"));
  EXPECT_EQ(9u, S.find_last_not_of('d'));
  EXPECT_EQ(NF, StringRef("aaa").find_last_not_of('a'));
  EXPECT_EQ(NF, StringRef("").find_last_of("a"));
  EXPECT_EQ(3u, S.count('l'));
  // Matches are counted without overlap, so "aaaa" holds two and not three.
  EXPECT_EQ(2u, StringRef("aaaa").count("aa"));
  EXPECT_TRUE(S.contains("lo w"));
  EXPECT_EQ(7u, S.find_lower("ORL"));
  EXPECT_EQ(NF, StringRef("\xE4").find_lower('\xC4'));
}

TEST(StringRefTest, Slicing) {
  StringRef S("hello");
  struct Row {
    StringRef Got;
    const char *Expected;
  };
  // Out-of-range arguments are clamped and do not fail: a start past the end gives an empty view,
  // a long count stops at the end, and slice(3, 1) is empty because its end lies before its start.
  const Row Rows[] = {
      {S.substr(1), "ello"},        {S.substr(1, 2), "el"},
      {S.substr(9), ""},            {S.substr(2, StringRef::npos), "llo"},
      {S.slice(1, 3), "el"},        {S.slice(3, 1), ""},
      {S.slice(2, 100), "llo"},     {S.slice(100, 200), ""},
      {S.drop_front(), "ello"},     {S.drop_front(9), ""},
      {S.drop_back(2), "hel"},      {S.take_front(2), "he"},
      {S.take_front(9), "hello"},   {S.take_back(2), "lo"},
      {StringRef("  a b \n").trim(), "a b"},
      {StringRef("   ").rtrim(' '), ""},
      {StringRef("   ").trim(' '), ""},
      {StringRef("   ").ltrim(), ""},
      {StringRef("xxaxx").ltrim('x'), "axx"},
      {StringRef("xxaxx").rtrim("x"), "xxa"},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(StringRef(R.Expected), R.Got) << "expected " << R.Expected;
  // The clamped view still points into the original text, one past its last character, and is not
  // null.
  EXPECT_EQ(S.data() + 5, S.substr(9).data());
}

TEST(StringRefTest, SplitPair) {
  auto P = StringRef("a=b=c").split('=');
  EXPECT_EQ("a", P.first);
  EXPECT_EQ("b=c", P.second);
  // Without a separator the whole text goes to the first half, and the second is a view with null
  // data.
  P = StringRef("abc").split('=');
  EXPECT_EQ("abc", P.first);
  EXPECT_EQ(nullptr, P.second.data());
  P = StringRef("a::b").split("::");
  EXPECT_EQ("a", P.first);
  EXPECT_EQ("b", P.second);
  P = StringRef("a=b=c").rsplit('=');
  EXPECT_EQ("a=b", P.first);
  EXPECT_EQ("c", P.second);
}

TEST(StringRefTest, SplitIntoVector) {
  struct Row {
    const char *In;
    const char *Sep;
    // The highest number of splits, with -1 for no limit and 0 for none. What remains after the
    // last split is kept whole, even if it contains separators.
    int Limit;
    bool KeepEmpty;
    std::vector<std::string> Expected;
  };
  // In the last row the two splits yield "a" and "b", and the rest "--c" keeps its leading
  // separator. Dropping empty pieces makes an empty input give no pieces at all, while keeping
  // them gives one empty piece.
  const Row Rows[] = {
      {"a,,b", ",", -1, false, {"a", "b"}},
      {"a,,b", ",", -1, true, {"a", "", "b"}},
      {"", ",", -1, false, {}},
      {"", ",", -1, true, {""}},
      {"a,b,c", ",", 1, true, {"a", "b,c"}},
      {"a,b,c", ",", 0, true, {"a,b,c"}},
      {",a,", ",", -1, true, {"", "a", ""}},
      {",a,", ",", -1, false, {"a"}},
      {"a--b----c", "--", -1, true, {"a", "b", "", "c"}},
      {"a--b----c", "--", 2, false, {"a", "b", "--c"}},
  };
  for (const Row &R : Rows) {
    SmallVector<StringRef, 4> Parts;
    StringRef(R.In).split(Parts, R.Sep, R.Limit, R.KeepEmpty);
    EXPECT_EQ(R.Expected, strs(Parts)) << "'" << R.In << "' limit " << R.Limit;
    // One-byte separators are also run through the overload that takes a char, which must give the
    // same pieces.
    if (StringRef(R.Sep).size() == 1) {
      SmallVector<StringRef, 4> ByChar;
      StringRef(R.In).split(ByChar, R.Sep[0], R.Limit, R.KeepEmpty);
      EXPECT_EQ(R.Expected, strs(ByChar)) << "'" << R.In << "' by byte";
    }
  }
}

TEST(StringRefTest, TokensAndSplitString) {
  // Leading delimiters are skipped, but the one that ends the token stays at the front of the
  // rest.
  auto T = getToken("  ab cd", " ");
  EXPECT_EQ("ab", T.first);
  EXPECT_EQ(" cd", T.second);
  T = getToken("   ", " ");
  EXPECT_EQ("", T.first);
  SmallVector<StringRef, 4> Out;
  SplitString("::a::b:", Out, ":");
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), strs(Out));
  Out.clear();
  SplitString(" x\ty\n", Out);
  EXPECT_EQ((std::vector<std::string>{"x", "y"}), strs(Out));
}

TEST(StringRefTest, UnsignedParsing) {
  struct Row {
    const char *In;
    unsigned Radix;
    // True means the parse is expected to return true, which signals failure.
    bool Fails;
    unsigned long long Value;
  };
  // Radix 0 picks the base from the prefix, and a bare leading 0 means octal: "017" is 8 + 7 = 15,
  // while "09" fails on its 9. An upper-case "0O" is no prefix, so the letter counts as a bad
  // digit. In base 36 "zz" is 35 * 36 + 35 = 1295. The largest 64-bit value passes and one more
  // fails.
  const Row Rows[] = {
      {"0x1F", 0, false, 31},   {"0X1f", 0, false, 31},
      {"0b101", 0, false, 5},   {"0B101", 0, false, 5},
      {"0o17", 0, false, 15},   {"017", 0, false, 15},
      {"09", 0, true, 0},       {"0x", 0, true, 0},
      {"0O7", 0, true, 0},      {"0", 0, false, 0},
      {"", 0, true, 0},         {"", 10, true, 0},
      {"123", 0, false, 123},   {"zz", 36, false, 1295},
      {"ZZ", 36, false, 1295},  {"ff", 16, false, 255},
      {"12", 2, true, 0},       {"-1", 10, true, 0},
      {"18446744073709551615", 10, false, 18446744073709551615ull},
      {"18446744073709551616", 10, true, 0},
      {"99999999999999999999", 10, true, 0},
      {"ffffffffffffffff", 16, false, ~0ull},
      {"10000000000000000", 16, true, 0},
      {"12abc", 10, true, 0},   {" 1", 10, true, 0},
  };
  for (const Row &R : Rows) {
    unsigned long long V = 0;
    bool Failed = getAsUnsignedInteger(R.In, R.Radix, V);
    EXPECT_EQ(R.Fails, Failed) << "'" << R.In << "' radix " << R.Radix;
    // The value is compared on success alone; the 0 in failing rows is just a filler.
    if (!R.Fails && !Failed) {
      EXPECT_EQ(R.Value, V) << "'" << R.In << "' radix " << R.Radix;
    }
  }
}

TEST(StringRefTest, SignedParsing) {
  struct Row {
    const char *In;
    bool Fails;
    long long Value;
  };
  // The negative range reaches one further than the positive one, so 9223372036854775808 is valid
  // only with a minus sign. The fifth row has a magnitude that fits in 64 unsigned bits but cannot
  // be negated into range.
  const Row Rows[] = {
      {"-9223372036854775808", false, INT64_MIN},
      {"9223372036854775807", false, INT64_MAX},
      {"9223372036854775808", true, 0},
      {"-9223372036854775809", true, 0},
      {"-18446744073709551615", true, 0},
      {"-0", false, 0},
      {"-", true, 0},
      {"-x", true, 0},
      {"42", false, 42},
      {"-42", false, -42},
      {"--1", true, 0},
  };
  for (const Row &R : Rows) {
    // Starts at a value that no row expects, so a success that forgets to store its result is
    // noticed, even for "-0".
    long long V = 7;
    bool Failed = getAsSignedInteger(R.In, 10, V);
    EXPECT_EQ(R.Fails, Failed) << "'" << R.In << "'";
    if (!R.Fails && !Failed) {
      EXPECT_EQ(R.Value, V) << "'" << R.In << "'";
    }
  }
  long long V;
  // The sign comes before the radix prefix, so the base is detected after the minus has been taken
  // off.
  EXPECT_FALSE(getAsSignedInteger("-0x10", 0, V));
  EXPECT_EQ(-16, V);
}

TEST(StringRefTest, ConsumeInteger) {
  StringRef S("12abc");
  unsigned long long U;
  // The consuming form stops at the first non-digit and moves the view past what it read. The
  // whole-string form below rejects the same text because of its tail.
  EXPECT_FALSE(consumeUnsignedInteger(S, 10, U));
  EXPECT_EQ(12u, U);
  EXPECT_EQ("abc", S);
  EXPECT_TRUE(getAsUnsignedInteger("12abc", 10, U));

  StringRef Neg("-5,");
  long long L;
  EXPECT_FALSE(consumeSignedInteger(Neg, 10, L));
  EXPECT_EQ(-5, L);
  EXPECT_EQ(",", Neg);

  // The radix prefix is dropped from the caller's view.
  StringRef Hex("0xz");
  // No hex digit follows the prefix, so this fails, yet the view has already moved. A caller that
  // needs the original text has to keep its own copy of the view.
  EXPECT_TRUE(consumeUnsignedInteger(Hex, 0, U));
  EXPECT_EQ("z", Hex);

  StringRef Big("300x");
  uint8_t Byte = 0;
  // 300 does not fit in 8 bits. Unlike the case above, this failure leaves the view where it was.
  EXPECT_TRUE(Big.consumeInteger(10, Byte));
  EXPECT_EQ("300x", Big);
  StringRef Fits("200x");
  EXPECT_FALSE(Fits.consumeInteger(10, Byte));
  EXPECT_EQ(200, Byte);
  EXPECT_EQ("x", Fits);

  int I = 0;
  // The typed form checks the range of its target: -2^31 fits an int while 2^31 does not, and 2^32
  // is one too many for unsigned.
  EXPECT_FALSE(StringRef("-2147483648").getAsInteger(10, I));
  EXPECT_EQ(INT32_MIN, I);
  EXPECT_TRUE(StringRef("2147483648").getAsInteger(10, I));
  unsigned UI = 0;
  EXPECT_TRUE(StringRef("4294967296").getAsInteger(10, UI));
  EXPECT_FALSE(StringRef("0x10").getAsInteger(0, UI));
  EXPECT_EQ(16u, UI);
}

TEST(StringRefTest, EditDistance) {
  struct Row {
    const char *A, *B;
    bool Replace;
    // A Max of 0 means no limit. With a limit, a larger distance is reported as Max + 1, so the
    // row with limit 2 and true distance 6 expects 3.
    unsigned Max, Expected;
  };
  // Without replacement a substitution costs a deletion and an insertion. "book" to "back" then
  // rises from 2 to 4, and "kitten" to "sitting" from 3 to 5, being two substitutions and one
  // insertion.
  const Row Rows[] = {
      {"", "", true, 0, 0},          {"book", "back", true, 0, 2},
      {"book", "back", false, 0, 4}, {"abcdef", "uvwxyz", true, 0, 6},
      {"abcdef", "uvwxyz", true, 2, 3}, {"", "abc", true, 0, 3},
      {"abc", "", false, 0, 3},      {"kitten", "sitting", true, 0, 3},
      {"kitten", "sitting", false, 0, 5}, {"same", "same", true, 1, 0},
      {"abc", "abd", true, 1, 1},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Expected, StringRef(R.A).edit_distance(R.B, R.Replace, R.Max))
        << R.A << " / " << R.B;

  // Rows longer than the stack buffer use the heap.
  std::string A(100, 'a'), B(100, 'a');
  B[50] = 'b';
  B += "cc";
  // One changed and two appended characters make 3; without replacement the change costs 2, which
  // makes 4.
  EXPECT_EQ(3u, StringRef(A).edit_distance(B));
  EXPECT_EQ(4u, StringRef(A).edit_distance(B, false));
}

/// Minimal arena with the allocation call copy() uses.
struct CountingAllocator {
  // Owns the memory, so copies stay valid as long as the allocator lives. Its size is the number
  // of allocations made.
  std::vector<std::unique_ptr<char[]>> Blocks;
  template <typename T> T *Allocate(size_t N) {
    Blocks.emplace_back(new char[N * sizeof(T)]);
    return reinterpret_cast<T *>(Blocks.back().get());
  }
};

TEST(StringRefTest, Copy) {
  CountingAllocator A;
  std::string Src = "text";
  StringRef C = StringRef(Src).copy(A);
  // Changing the source afterwards shows that the copy has storage of its own.
  Src[0] = 'n';
  EXPECT_EQ("text", C);
  EXPECT_EQ(1u, A.Blocks.size());
  // An empty view is copied without an allocation, so the block count stays at 1.
  StringRef E = StringRef().copy(A);
  EXPECT_TRUE(E.empty());
  EXPECT_EQ(1u, A.Blocks.size());
}

TEST(StringExtrasTest, NumbersAndJoin) {
  EXPECT_EQ("0", utostr(0));
  EXPECT_EQ("18446744073709551615", utostr(~0ull));
  // The magnitude of this value does not fit in a signed 64-bit integer, so a conversion that
  // simply negates it would overflow.
  EXPECT_EQ("-9223372036854775808", itostr(INT64_MIN));
  EXPECT_EQ("-5", itostr(-5));
  EXPECT_EQ("FF", utohexstr(255));
  EXPECT_EQ("ff", utohexstr(255, true));
  EXPECT_EQ(11u, hexDigitValue('b'));
  // All bits set marks a character that is not a hex digit, a value no digit can have.
  EXPECT_EQ(~0u, hexDigitValue('g'));
  std::vector<std::string> Parts{"a", "b", "c"};
  EXPECT_EQ("a, b, c", join(Parts, ", "));
  EXPECT_EQ("", join(std::vector<std::string>(), ", "));
  EXPECT_TRUE(isPrint(' '));
  EXPECT_FALSE(isPrint('\x7F'));
}

} // namespace

namespace {

int classify(StringRef S) {
  // The order of the cases decides: "a" must stand before the prefix test, which would otherwise
  // claim it, and "az" gives 2 because the prefix is tried before the suffix. CaseLower ignores
  // case on both sides, so its own mixed spelling does no harm.
  return StringSwitch<int>(S)
      .Case("a", 1)
      .StartsWith("a", 2)
      .EndsWith("z", 3)
      .Cases("x", "yy", 4)
      .Cases("p", "q", "r", "s", "t", 5)
      .CaseLower("MiXed", 6)
      .Default(-1);
}

TEST(StringSwitchTest, FirstMatchWins) {
  struct Row {
    const char *In;
    int Expected;
  };
  const Row Rows[] = {{"a", 1},  {"ab", 2},    {"b", -1},  {"az", 2},
                      {"zz", 3}, {"yy", 4},    {"x", 4},   {"t", 5},
                      {"", -1},  {"mixed", 6}, {"MIXED", 6}};
  for (const Row &R : Rows)
    EXPECT_EQ(R.Expected, classify(R.In)) << R.In;
  std::string Owned = StringSwitch<std::string>("k").Case("k", "kay").Default("");
  EXPECT_EQ("kay", Owned);
}

} // namespace
