/*
 * Checks a string type that records the operands of a concatenation and turns them into text only
 * when asked. The tests look at the node kinds chosen for each operand, then render the same twine
 * by several routes (print, str, toStringRef, toVector, a stream) and compare the text. Pointer
 * comparisons and empty scratch buffers show where no copy was made. A last table covers the brace
 * formatter, whose result can itself be a twine operand.
 */
#include "support/Twine.h"

#include "support/FormatVariadic.h"
#include "support/SmallString.h"
#include "support/raw_ostream.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace oxil;

namespace {

// Goes through print() alone, so comparing it with str() covers two routes. The text is read from
// the stream and not from S, which stays right even if the stream holds back unflushed output.
std::string printed(const Twine &T) {
  std::string S;
  raw_string_ostream OS(S);
  T.print(OS);
  return OS.str();
}

using Kind = Twine::NodeKind;

TEST(TwineTest, EveryKindPrints) {
  const std::string Std = "std";
  // Covers 4 of the 10 bytes, so a route that ignores the length and runs to the terminator would
  // yield "view-bytes" and fail.
  const StringRef View("view-bytes", 4);
  SmallString<8> Small;
  Small.append(5, 's');
  // The decimal texts expected for ULONG_MAX and LONG_MIN hold only where long is 64 bits wide.
  const unsigned long UL = ULONG_MAX;
  const long L = LONG_MIN;
  const unsigned long long ULL = 12345678901234ULL;
  const long long LL = -7;
  const uint64_t Hex = 255;
  auto Fv = formatv("<{0}>", 9);

  struct Row {
    Twine T;
    Kind LHS;
    const char *Out;
  };
  // The operands are named locals because the rows are read in a later loop; a twine that merely
  // points at a temporary would dangle by then. Empty and null both render as "", so only the kind
  // separates them.
  const Row Rows[] = {
      {Twine(), Kind::Empty, ""},
      {Twine(""), Kind::Empty, ""},
      {Twine::createNull(), Kind::Null, ""},
      {Twine("ctext"), Kind::CText, "ctext"},
      {Twine(Std), Kind::StdText, "std"},
      {Twine(View), Kind::View, "view"},
      {Twine(Small), Kind::SmallText, "sssss"},
      {Twine(Fv), Kind::FormatObject, "<9>"},
      {Twine('c'), Kind::Character, "c"},
      {Twine(4000000000u), Kind::DecUnsigned, "4000000000"},
      {Twine(-5), Kind::DecInt, "-5"},
      {Twine(INT_MIN), Kind::DecInt, "-2147483648"},
      {Twine(UL), Kind::DecUnsignedLong, "18446744073709551615"},
      {Twine(L), Kind::DecLong, "-9223372036854775808"},
      {Twine(ULL), Kind::DecUnsignedLongLong, "12345678901234"},
      {Twine(LL), Kind::DecLongLong, "-7"},
      {Twine::utohexstr(Hex), Kind::Hex64, "ff"},
  };
  for (const Row &R : Rows) {
    EXPECT_EQ(R.LHS, R.T.getLHSKind()) << R.Out;
    EXPECT_EQ(Kind::Empty, R.T.getRHSKind()) << R.Out;
    EXPECT_EQ(R.Out, printed(R.T));
    EXPECT_EQ(R.Out, R.T.str());
    // Four inline characters are fewer than many rows need (the long values take 20), so rendering
    // must also cope with a buffer that grows.
    SmallString<4> Buf;
    EXPECT_EQ(R.Out, R.T.toStringRef(Buf).str());
  }
}

TEST(TwineTest, ClassesAndNull) {
  EXPECT_TRUE(Twine("").isEmpty());
  EXPECT_FALSE(Twine("").isNull());
  EXPECT_TRUE(Twine::createNull().isNullary());
  EXPECT_TRUE(Twine("a").isUnary());

  // The empty twine vanishes in a concatenation; null absorbs everything.
  Twine X("x");
  // Dropping the empty side leaves one operand, which moves to the left slot; the right slot stays
  // empty.
  Twine EX = Twine("") + X;
  EXPECT_EQ(Kind::CText, EX.getLHSKind());
  EXPECT_EQ(Kind::Empty, EX.getRHSKind());
  EXPECT_EQ("x", EX.str());
  Twine XE = X + Twine();
  EXPECT_EQ(Kind::CText, XE.getLHSKind());
  EXPECT_TRUE((Twine::createNull() + X).isNull());
  EXPECT_TRUE((X + Twine::createNull()).isNull());
  // Evaluated left to right: "a" + null is already null, and adding "b" cannot bring it back.
  Twine N = Twine("a") + Twine::createNull() + Twine("b");
  EXPECT_TRUE(N.isNull());
  EXPECT_EQ("", printed(N));
  EXPECT_EQ("", N.str());
}

TEST(TwineTest, UnaryOperandsAreFolded) {
  Twine A("a"), B("b"), C("c");
  Twine AB = A + B;
  EXPECT_EQ(Kind::CText, AB.getLHSKind());
  EXPECT_EQ(Kind::CText, AB.getRHSKind());
  // AB already fills both slots, so it cannot be folded in; ABC points at it instead, and AB must
  // therefore outlive ABC.
  Twine ABC = AB + C;
  EXPECT_EQ(Kind::NestedTwine, ABC.getLHSKind());
  EXPECT_EQ(&AB, ABC.getLHS().twine);
  EXPECT_EQ(Kind::CText, ABC.getRHSKind());
  EXPECT_EQ("abc", printed(ABC));

  // A long mixed chain in one expression, as callers write it.
  const std::string Name = "file.cpp";
  const unsigned Line = 12;
  // The intermediate twines are temporaries that die at the end of the full expression, so str()
  // has to be called inside it.
  EXPECT_EQ("file.cpp:12:-3: msg",
            (Twine(Name) + ":" + Twine(Line) + ":" + Twine(-3) + ": " + "msg")
                .str());
  EXPECT_EQ("ab", (StringRef("a") + "b").str());
  EXPECT_EQ("ab", ("a" + StringRef("b")).str());
}

TEST(TwineTest, NullTerminatedViews) {
  SmallString<8> Buf;
  const char *Text = "text";
  // A C string already ends in a zero, so its own pointer comes back and Buf stays untouched.
  StringRef R = Twine(Text).toNullTerminatedStringRef(Buf);
  EXPECT_EQ(Text, R.data());
  EXPECT_TRUE(Buf.empty());

  std::string Std = "std";
  R = Twine(Std).toNullTerminatedStringRef(Buf);
  EXPECT_EQ(Std.c_str(), R.data());
  EXPECT_TRUE(Buf.empty());

  // The view stops before "XYZ", so the byte after it is no terminator. The text is copied into
  // Buf, and the added zero at index 4 is not counted in size().
  StringRef View("viewXYZ", 4);
  R = Twine(View).toNullTerminatedStringRef(Buf);
  EXPECT_EQ(Buf.data(), R.data());
  EXPECT_EQ("view", R.str());
  EXPECT_EQ('\0', R.data()[R.size()]);

  // toStringRef hands a single text over without copying.
  SmallString<8> Unused;
  EXPECT_EQ(View.data(), Twine(View).toStringRef(Unused).data());
  EXPECT_TRUE(Unused.empty());
}

TEST(TwineTest, LongStrLeavesNothingBehind) {
  const std::string Long(300, 'L');
  const StringRef V(Long);
  EXPECT_EQ(Long + "!" + Long, (Twine(V) + "!" + V).str());

  // toVector appends and does not clear: "x7" followed by "y" leaves "x7y".
  SmallString<4> Out;
  (Twine("x") + Twine(7)).toVector(Out);
  (Twine("y")).toVector(Out);
  EXPECT_EQ("x7y", std::string(Out.data(), Out.size()));
}

TEST(TwineTest, StreamsAndBraceFormat) {
  std::string S;
  raw_string_ostream OS(S);
  OS << (Twine("n=") + Twine(3));
  EXPECT_EQ("n=3", OS.str());

  struct Row {
    std::string Out, Expected;
  };
  // Padding fills up to the width, on the left by default. Centring "ab" in 5 splits three spaces
  // into one left and two right; in 6 with '*' it gives two each side. A width below the text
  // length cuts nothing. An index without an argument, or a brace never closed, is left as
  // written.
  const Row Rows[] = {
      {formatv("{0}-{1}", "a", 2).str(), "a-2"},
      {formatv("[{0,5}]", "ab").str(), "[   ab]"},
      {formatv("[{0,-5}]", "ab").str(), "[ab   ]"},
      {formatv("[{0,=5}]", "ab").str(), "[ ab  ]"},
      {formatv("[{0,*=6}]", "ab").str(), "[**ab**]"},
      {formatv("[{0,1}]", "long").str(), "[long]"},
      {formatv("{{{0}", 1).str(), "{1"},
      {formatv("{1}{0}", "x").str(), "{1}x"},
      {formatv("tail {", 1).str(), "tail {"},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Expected, R.Out);
}

} // namespace
